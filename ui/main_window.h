#pragma once

#include "core/clock.h"
#include "core/operator_credentials.h"
#include "core/test_controller.h"
#include "core/test_view.h"
#include "platform/workstation.h"

#include <QWidget>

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

class AboutBox;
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
// shows; completeCreation() builds the (hidden) controls and runs the creation handler. The
// program does that right after the first frame; tests call it before showing the window.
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

    // The About box the About entry opens and whose OK leads into the test.
    void setAboutBox(AboutBox* aboutBox);
    // The system-command handler: the About entry, then the window's default handling.
    void WMSysCommand(int command);
    // Opens the window menu at a point in global coordinates.
    void showSystemMenu(const QPoint& globalPos);
    // The Enter action as the Enter button and the About box's OK run it: in subject entry the
    // birth date is checked first, and an invalid one keeps the subject-entry screen.
    void runEnterAction();

    TestController& controller() { return controller_; }
    const TestController& controller() const { return controller_; }
    AnswerScale* scale() const { return scale_; }
    SystemMenu* systemMenu() const { return systemMenu_; }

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
    // Creation is complete: the controls exist and the creation handler has run.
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

    void buildPasswordScreen();
    void buildTestScreen();
    void applySpecs();
    void applyTabOrder();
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
    AboutBox* aboutBox_ = nullptr;
    SystemMenu* systemMenu_ = nullptr;

    QWidget* paPassword_ = nullptr;
    QWidget* paTest_ = nullptr;
    CaptionFrame* gbSex_ = nullptr;
    QComboBox* cbSex_ = nullptr;
    DateEdit* ceDateBurn_ = nullptr;
    CaptionFrame* groupBoxUser_ = nullptr;
    QLineEdit* editUser_ = nullptr;
    CaptionFrame* groupBoxPasswrd_ = nullptr;
    QLineEdit* editPassword_ = nullptr;
    GlyphButton* btnEnter_ = nullptr;
    GlyphButton* btnExit_ = nullptr;
    CaptionFrame* gbInstr_ = nullptr;
    QTextEdit* mInstruction_ = nullptr;
    CaptionFrame* gbQuestions_ = nullptr;
    AnswerScale* scale_ = nullptr;
    QPlainTextEdit* meLeft_ = nullptr;
    QPlainTextEdit* meRight_ = nullptr;
    QPushButton* bbFinish_ = nullptr;
    QPushButton* bbStart_ = nullptr;
    HintStatusBar* sbShotInstr_ = nullptr;
    QLabel* statusPanels_[2] = {nullptr, nullptr};
    std::vector<QWidget*> passwordChain_;
    std::vector<QWidget*> testChain_;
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
