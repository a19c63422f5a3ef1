#include "ui/main_window.h"

#include "platform/window_manager.h"
#include "ui/app_identity.h"
#include "ui/caption_frame.h"
#include "ui/date_edit.h"
#include "ui/design_font.h"
#include "ui/design_scale.h"
#include "ui/hint_status_bar.h"
#include "ui/key_router.h"
#include "ui/main_window_layout.h"
#include "ui/program_icon.h"
#include "ui/screen_covers.h"
#include "ui/system_menu.h"
#include "ui/window_fit.h"

#ifdef _WIN32
#include "platform/win/full_monitor.h"
#include "platform/win/win32_system_menu.h"
#endif

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace velmora {

namespace {

// The screens are plain panels in the window's colour.
QWidget* makeScreen(const char* name, QWidget* parent) {
    auto* screen = new QWidget(parent);
    screen->setObjectName(QString::fromLatin1(name));
    screen->setAutoFillBackground(true);
    return screen;
}

// Size steps larger than any screen: a window manager that keeps to the size hints then has
// no size other than the base size to give the restored window, while a maximised window,
// for which steps do not count, still fills the screen. No minimum size is given, so window
// managers take the base size for it: a minimum that is not the base plus whole steps is
// rounded up to the next step by some of them, which then apply it to the maximised window
// too. So the base size must never be more than a maximised window's client area.
constexpr int kNoResizeStep = 0x4000;
// Until the window manager has framed the window, room for a frame of this size is left on
// the primary screen (a title bar of up to 64 px, borders of up to 8 px).
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 64;

QSize restoredBeforeFraming() {
    const QSize designed(kClientWidth, kClientHeight);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return designed;
    }
    return designed.boundedTo(screen->availableGeometry().size() -
                              QSize(kFrameAllowanceWidth, kFrameAllowanceHeight));
}
// Fifty milliseconds apart: a second for the window manager to reframe the window.
constexpr int kRefits = 20;

} // namespace

MainWindow::MainWindow(Workstation& workstation, const OperatorCredentials& credentials,
                       const Clock& clock, QWidget* parent)
    : QWidget(parent), workstation_(workstation), controller_(*this, credentials, clock) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kMainWindowTitle));
    setWindowIcon(programIcon());
    setDesignFont(this, designFont("MS Sans Serif", 11), 11);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    setPalette(p);
    setAutoFillBackground(true);
    // The designed client area; maximised, the window covers the screen's available area,
    // whatever its size. Restored, the border does not resize it (see fitToScreen).
    const QSize restored = restoredBeforeFraming();
    setBaseSize(restored);
    setSizeIncrement(kNoResizeStep, kNoResizeStep);
    resize(restored);

    refit_ = new ReframeWatch(this, kRefits, [this] {
        fitToScreen();
        return true;
    });

    paTest_ = makeScreen("paTest", this);
    paPassword_ = makeScreen("PaPassword", this);
    paPassword_->raise();
}

void MainWindow::completeCreation() {
    if (created_) {
        return;
    }
    created_ = true;
    keyRouter_ = new KeyRouter(*this);
    qApp->installEventFilter(keyRouter_);
    FormCreate();
    emit created();
}

void MainWindow::completeCreationAfterFirstPaint() {
    // The screen in front covers the whole window, so its paint is the window's first frame.
    paPassword_->installEventFilter(this);
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(keyRouter_);
}

void MainWindow::FormCreate() {
    workstation_.playSound("ID_start");
    workstation_.activateKeyboardLayout("00000409");
    controller_.Initialise();
#ifdef _WIN32
    // The real system menu; its command arrives in nativeEvent.
    win::appendAboutEntry(winId(), kCommandAbout);
#endif
    // Elsewhere the window menu that stands in for the system menu gets its entry when it is
    // made, the first time it opens.
    workstation_.hideTaskbar();
    // Every other monitor covered, so that nothing there can be reached during the run.
    covers_ = new ScreenCovers(this);
    covers_->cover();
#ifdef _WIN32
    win::refitMaximised(winId());
#endif
}

bool MainWindow::dateAllowsEnter() {
    // In subject entry the Enter action may begin the test, which covers the date field: its
    // text is checked first, as leaving the field would check it.
    if (!controller_.state().SubjectEntry || controller_.state().Stage != StageSubjectEntry) {
        return true;
    }
    return signIn().ceDateBurn->acceptText();
}

void MainWindow::runEnterAction() {
    if (dateAllowsEnter()) {
        controller_.BtnEnterClick();
    }
}

SystemMenu* MainWindow::systemMenu() {
#ifdef _WIN32
    return nullptr;
#else
    if (systemMenu_ == nullptr) {
        // X11 has no system menu of the window's own: a context menu stands in.
        systemMenu_ = new SystemMenu(this);
        systemMenu_->addAboutEntry();
        connect(systemMenu_, &SystemMenu::commandChosen, this, &MainWindow::WMSysCommand);
    }
    return systemMenu_;
#endif
}

void MainWindow::WMSysCommand(int command) {
    if (command == kCommandAbout && openAbout_) {
        openAbout_();
    }
    // The window's default handling.
    switch (command) {
    case kCommandMinimize:
        showMinimized();
        break;
    case kCommandMaximize:
        showMaximized();
        break;
    case kCommandRestore:
        showNormal();
        break;
    case kCommandClose:
        close();
        break;
    default:
        break;
    }
}

void MainWindow::showSystemMenu(const QPoint& globalPos) {
    // The About entry is there once the creation handler has run.
    SystemMenu* menu = created_ ? systemMenu() : nullptr;
    if (menu == nullptr) {
        return;
    }
    menu->updateFor(windowState());
    menu->popup(globalPos);
}

bool MainWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
#ifdef _WIN32
    // The About entry; the system's default handling follows for every command.
    if (win::systemCommandOf(message) == kCommandAbout) {
        WMSysCommand(kCommandAbout);
    }
    win::fillMonitorWhenMaximised(message);
#endif
    return QWidget::nativeEvent(eventType, message, result);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    showSystemMenu(event->globalPos());
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == paPassword_ && event->type() == QEvent::Paint && !created_) {
        paPassword_->removeEventFilter(this);
        // Right after this frame reaches the screen; the controls it adds are all hidden.
        QTimer::singleShot(0, this, &MainWindow::completeCreation);
    }
    return false;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        workstation_.showTaskbar();
        if (covers_ != nullptr) {
            covers_->uncover();
        }
    }
    event->accept();
    // The About box goes with the window.
    emit closed();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QScreen* s = screen()) {
        connect(s, &QScreen::availableGeometryChanged, this, &MainWindow::fitToScreen,
                Qt::UniqueConnection);
    }
    fitToScreen();
    refit_->start();
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        fitToScreen();
        refit_->start();
    }
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A frame that changes (restored, the window manager adds its border) moves the client
    // area: the room left inside the frame may have changed.
    fitToScreen();
}

void MainWindow::fitToScreen() {
    const QScreen* s = screen();
    if (s == nullptr) {
        return;
    }
    // Restored, the window keeps its designed size, but never more than the screen's
    // available area leaves for the client area inside the frame.
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    const QSize room = s->availableGeometry().size() -
                       QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    QSize restored = QSize(kClientWidth, kClientHeight).boundedTo(room);
    if (windowState() != Qt::WindowNoState) {
        // The frame of a maximised window is not the restored one: the room is measured again
        // once restored. Meanwhile the base size only ever shrinks to the maximised client
        // area, so that, standing for the minimum, it never takes the window off its work area.
        restored = baseSize().boundedTo(size());
    }
    if (baseSize() != restored) {
        setBaseSize(restored);
    }
    // The widget hands its base size and steps to its native window only when they change,
    // so the ones given before that window existed are set on it here.
    if (QWindow* native = windowHandle()) {
        const QSize step(kNoResizeStep, kNoResizeStep);
        if (native->baseSize() != restored) {
            native->setBaseSize(restored);
        }
        if (native->sizeIncrement() != step) {
            native->setSizeIncrement(step);
        }
    }
    // A window manager that cannot maximise sizes the window itself and keeps that size
    // against a request; asked anyway, it says nothing, and the layout would follow a size the
    // window does not have.
    if (windowState() == Qt::WindowNoState && size() != restored &&
        !windowManagerIgnoresMaximised()) {
        resize(restored);
    }
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutScreens();
}

} // namespace velmora
