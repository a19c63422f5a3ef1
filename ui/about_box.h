#pragma once

#include <QDialog>
#include <QSizeF>

#include <functional>

class QPushButton;

class QScreen;

namespace velmora {

class DesignScale;
class ReframeWatch;

// The About box: names the program and its version, and its OK button is the way into the
// test. Modeless, created hidden; centred on the screen the first time it is shown and shown
// again where it was left.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

    // What OK does after hiding the box.
    void setOnOk(std::function<void()> onOk) { onOk_ = std::move(onOk); }
    // Makes the box visible when it is hidden; an open box is neither raised nor activated.
    void showFromMenu();
    QPushButton* okButton() const { return okButton_; }
    // The box is drawn at the scale of this window, taken each time the box is opened.
    void setScaleSource(const QWidget* window) { scaleSource_ = window; }
    void setDesignScale(const DesignScale& scale);
    static constexpr QSize kClientSize{298, 225};

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OKButtonClick();
    // Centres the box's frame, not only its client area, on the test's screen.
    void centreFrame();
    const QScreen* testScreen() const;

    QPushButton* okButton_;
    const QWidget* scaleSource_ = nullptr;
    std::function<void()> onOk_;
    bool shownBefore_ = false;
    // The picture's size in device pixels, as last drawn.
    QSizeF pictureSize_;
    ReframeWatch* centring_ = nullptr;
};

} // namespace velmora
