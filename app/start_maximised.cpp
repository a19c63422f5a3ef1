#include "app/start_maximised.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

constexpr int kAskAtMost = 3;

// Watches the native window's state changes that come from the window manager (spontaneous
// ones); the widget's own requests are not.
class MaximisedUntilTaken final : public QObject {
public:
    explicit MaximisedUntilTaken(QWidget* widget) : QObject(widget), widget_(widget) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowStateChange || !event->spontaneous()) {
            return false;
        }
        const Qt::WindowStates states = static_cast<QWindow*>(watched)->windowStates();
        if (states.testFlag(Qt::WindowMaximized)) {
            watched->removeEventFilter(this);
            deleteLater();
        } else if (!states.testFlag(Qt::WindowMinimized) &&
                   !states.testFlag(Qt::WindowFullScreen) && asked_ < kAskAtMost) {
            ++asked_;
            // After this event has been handled, so that the widget has taken the state the
            // window manager gave it first.
            QTimer::singleShot(0, widget_, [w = widget_] {
                if (w != nullptr && !w->isMaximized()) {
                    w->showMaximized();
                }
            });
        }
        return false;
    }

private:
    QPointer<QWidget> widget_;
    int asked_ = 0;
};

} // namespace

void showMaximisedOnceTaken(QWidget* window) {
    window->showMaximized();
    if (QWindow* native = window->windowHandle()) {
        native->installEventFilter(new MaximisedUntilTaken(window));
    }
}

} // namespace velmora
