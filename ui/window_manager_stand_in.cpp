#include "ui/window_manager_stand_in.h"

#include "platform/window_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

// The windows a window manager would manage: not menus, pop-ups, tool tips or splash screens,
// which place and grab for themselves.
bool managed(const QWidget* widget) {
    if (!widget->isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

bool closeKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_F4 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// The application's visible main window other than the given one, if any.
QWidget* mainWindow(const QWidget* other) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != other && top->isVisible() && top->windowType() == Qt::Window) {
            return top;
        }
    }
    return nullptr;
}

} // namespace

WindowManagerStandIn::WindowManagerStandIn(QObject* parent) : QObject(parent) {}

bool WindowManagerStandIn::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowStateChange:
    case QEvent::Resize:
        if (managed(widget) && !windowManagerRuns()) {
            // Once Qt has given the native window the widget's own geometry, which it does
            // after the Show event.
            const bool shown = event->type() == QEvent::Show;
            QTimer::singleShot(0, widget, [widget, shown] {
                if (!widget->isVisible()) {
                    return;
                }
                place(widget);
                if (shown && widget->windowType() == Qt::Dialog) {
                    outlineUnframedWindow(widget->windowHandle());
                }
                if (shown) {
                    // The window a person just saw come up takes the keyboard.
                    widget->activateWindow();
                }
            });
        }
        break;
    case QEvent::Hide:
        if (managed(widget) && widget->windowType() == Qt::Dialog && !windowManagerRuns()) {
            activateMainWindow(widget);
        }
        break;
    case QEvent::ShortcutOverride:
        // Seen before any control or key handler gets the key press, so none of them can
        // keep it from closing the window.
        if (closeKey(static_cast<QKeyEvent*>(event)) && managed(widget->window()) &&
            !windowManagerRuns()) {
            QTimer::singleShot(0, widget->window(), &QWidget::close);
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}

void WindowManagerStandIn::place(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect whole = screen->geometry();
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        // No frame, and no panel to leave room for: the whole screen. Set on the native window,
        // as a window manager would: the widget's own setGeometry would end its maximised state.
        QWindow* native = window->windowHandle();
        if (native != nullptr && native->geometry() != whole) {
            native->setGeometry(whole);
        }
        return;
    }
    if (window->windowState() & Qt::WindowMinimized) {
        return;
    }
    // A dialog over the window it belongs to, a main window on its screen; Qt's own guess for
    // a dialog allows for a title bar that is not there.
    const QWidget* owner =
        window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    if (owner == nullptr && window->windowType() == Qt::Dialog) {
        owner = mainWindow(window);
    }
    const QRect over = owner != nullptr && owner->isVisible() ? owner->geometry() : whole;
    QRect centred(QPoint(), window->size());
    centred.moveCenter(over.center());
    if (window->pos() != centred.topLeft()) {
        window->move(centred.topLeft());
    }
}

void WindowManagerStandIn::activateMainWindow(const QWidget* gone) {
    // What a window manager gives the focus to when a dialog goes: the window it belongs to,
    // else the main window.
    QWidget* owner = gone->parentWidget() != nullptr ? gone->parentWidget()->window() : nullptr;
    if (owner == nullptr || !owner->isVisible()) {
        owner = mainWindow(gone);
    }
    if (owner != nullptr) {
        owner->activateWindow();
    }
}

} // namespace velmora
