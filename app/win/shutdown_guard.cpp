#include "app/win/shutdown_guard.h"

#include "platform/win/taskbar.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include <windows.h>

#include <atomic>
#include <exception>

namespace velmora::win {
namespace {

// Read on the console thread; set and cleared while the window lives.
std::atomic<QWidget*> guardedWindow{nullptr};
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
std::terminate_handler previousTerminate = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
    // Runs on a thread of its own.
    QWidget* window = guardedWindow;
    if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && window != nullptr) {
        QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
        return TRUE;
    }
    // The process ends when this returns.
    restoreTaskbarIfHidden();
    return FALSE;
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
    restoreTaskbarIfHidden();
    return previousFilter != nullptr ? previousFilter(info) : EXCEPTION_CONTINUE_SEARCH;
}

[[noreturn]] void onTerminate() {
    restoreTaskbarIfHidden();
    if (previousTerminate != nullptr) {
        previousTerminate();
    }
    std::abort();
}

// The session ends (log off, shut down) while the window is open.
class EndSessionFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const auto* msg = static_cast<const MSG*>(message);
        if (msg->message == WM_ENDSESSION && msg->wParam != 0) {
            restoreTaskbarIfHidden();
        }
        return false;
    }
};

EndSessionFilter endSessionFilter;

} // namespace

ShutdownGuard::ShutdownGuard(QWidget* window) {
    guardedWindow = window;
    SetConsoleCtrlHandler(&onConsoleEvent, TRUE);
    previousFilter = SetUnhandledExceptionFilter(&onUnhandledException);
    previousTerminate = std::set_terminate(&onTerminate);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installNativeEventFilter(&endSessionFilter);
    }
}

ShutdownGuard::~ShutdownGuard() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(&endSessionFilter);
    }
    std::set_terminate(previousTerminate);
    SetUnhandledExceptionFilter(previousFilter);
    SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
    guardedWindow = nullptr;
}

} // namespace velmora::win
