#pragma once

#include "core/clock.h"
#include "core/operator_credentials.h"
#include "core/test_controller.h"
#include "core/test_view.h"
#include "platform/workstation.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTextEdit;
class QTimer;

namespace velmora {

class AnswerScale;
class CaptionFrame;
class DateEdit;
class GlyphButton;
class HintStatusBar;
class KeyRouter;
class ReframeWatch;
class ScreenCovers;
class SystemMenu;

// The main window "Form1": the sign-in and subject-entry screen PaPassword and the test screen
// paTest. It implements TestView one to one and routes its events to the controller. Every
// control's objectName is its element name.
//
// Construction gives the window and its two empty screens, which is all the first screen
// shows; completeCreation() runs the creation handler. The program does that right after the
// first frame; tests call it before showing the window. Each screen's controls are made the
// first time anything needs one of them (signIn(), testScreen()), and the window menu when it
// is first opened: a station waits on the empty first screen for a long time, and needs none
// of them there.
//
// This file and main_window.cpp are the shell: creation, size, close and the system menu.
// main_window_screens.cpp builds the screens from the layout tables, main_window_view.cpp is
// the TestView side, and KeyRouter (key_router.h) routes the keys.
class MainWindow : public QWidget, public TestView {
    Q_OBJECT
public:
    MainWindow(Workstation& workstation, const OperatorCredentials& credentials, const Clock& clock,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    void completeCreation();
    // Completes creation right after the window's first frame is painted.
    void completeCreationAfterFirstPaint();
    bool isCreated() const { return created_; }

    // What the About entry does: opens the About box, whose OK leads into the test.
    void setAboutOpener(std::function<void()> open) { openAbout_ = std::move(open); }
    // The system-command handler: the About entry, then the window's default handling.
    void WMSysCommand(int command);
    // Opens the window menu at a point in global coordinates.
    void showSystemMenu(const QPoint& globalPos);
    // The Enter action as the Enter button and the About box's OK run it: in subject entry the
    // birth date is checked first, and an invalid one keeps the subject-entry screen.
    void runEnterAction();

    TestController& controller() { return controller_; }
    const TestController& controller() const { return controller_; }
    AnswerScale* scale() const;
    // A control by its name, made with its screen if that screen is not made yet (or the screen
    // itself, or null for a name the window has not got).
    QWidget* control(const QString& name) const;
    // The window menu, made the first time it is asked for; none on Windows, whose own system
    // menu holds the About entry.
    SystemMenu* systemMenu();

    // TestView
    void setVisible(Element element, bool visible) override;
    void setText(Element element, std::string_view text) override;
    std::string text(Element element) const override;
    void clearText(Element element) override;
    void disablePasswordMask() override;
    void setFocus(Element element) override;
    void setFinishEnabled(bool enabled) override;
    bool finishEnabled() const override;
    void bringPasswordScreenToFront() override;
    void sendPasswordScreenToBack() override;
    void setStatusText(StatusPanel panel, std::string_view text) override;
    int sexIndex() const override;
    void setSexIndex(int index) override;
    void closeWindow() override;
    void clearInstruction() override;
    void setInstructionFont(int pixelSize, bool bold, Rgb colour) override;
    void centreInstruction() override;
    void appendInstructionLine(std::string_view line) override;
    void createScaleButtons() override;
    void clearScale() override;
    bool scaleButtonDown(int n) const override;
    void setScaleCaptionColour(int n, Rgb colour) override;
    void switchToRussianLayout() override;
    void playFinishSound() override;
    void moveMouse(std::uint16_t x, std::uint16_t y) override;

    using QWidget::setFocus;
    using QWidget::setVisible;

signals:
    // Creation is complete: the creation handler has run.
    void created();
    // The window has closed; the program ends.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Key routing reads the state of the screens and runs the window's key handler.
    friend class KeyRouter;

    // The controls of each screen, and the order Tab visits them in.
    struct SignInControls {
        CaptionFrame* gbSex;
        QComboBox* cbSex;
        DateEdit* ceDateBurn;
        CaptionFrame* groupBoxUser;
        QLineEdit* editUser;
        CaptionFrame* groupBoxPasswrd;
        QLineEdit* editPassword;
        GlyphButton* btnEnter;
        GlyphButton* btnExit;
        std::vector<QWidget*> tabChain;
    };
    struct TestControls {
        CaptionFrame* gbInstr;
        QTextEdit* mInstruction;
        CaptionFrame* gbQuestions;
        AnswerScale* scale;
        QPlainTextEdit* meLeft;
        QPlainTextEdit* meRight;
        QPushButton* bbFinish;
        QPushButton* bbStart;
        HintStatusBar* sbShotInstr;
        QLabel* statusPanels[2];
        std::vector<QWidget*> tabChain;
    };
    // Each screen's controls, made on first use, by a query too: they are the window's own
    // picture of the state, and a control not made yet is one that nothing has changed.
    SignInControls& signIn() const;
    TestControls& testScreen() const;
    void buildPasswordScreen();
    void buildTestScreen();
    // The sex list's drop-down view while the sign-in screen exists; no list can be open
    // before.
    const QWidget* sexListView() const;
    void layoutScreens();
    void FormCreate();
    // The controls Tab visits on the screen in front, in their order.
    const std::vector<QWidget*>& frontTabChain() const;
    // A control of the screen that the other one covers.
    bool isCovered(const QWidget* w) const;
    bool dateAllowsEnter();
    void fitToScreen();
    // Hiding or disabling the focused push button leaves the focus with the window itself.
    void releaseFocusFrom(QWidget* widget);
    QWidget* widgetOf(Element element) const;

    Workstation& workstation_;
    TestController controller_;
    std::function<void()> openAbout_;
    SystemMenu* systemMenu_ = nullptr;

    QWidget* paPassword_ = nullptr;
    QWidget* paTest_ = nullptr;
    std::unique_ptr<SignInControls> signIn_;
    std::unique_ptr<TestControls> test_;
    // The entry chosen in the sex list, given to the list when it is made.
    int initialSexIndex_ = 0;
    bool passwordInFront_ = true;
    // Fits again for a while after a change of state, until the new frame is there.
    ReframeWatch* refit_ = nullptr;
    KeyRouter* keyRouter_ = nullptr;
    ScreenCovers* covers_ = nullptr;
    bool instructionCentred_ = false;
    int instructionLines_ = 0;
    bool closing_ = false;
    bool created_ = false;
};

} // namespace velmora
