#include "app/nix/close_key.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace velmora {

namespace {

// On the native window, so that it sees the key before any control or key handler does.
class CloseOnAltF4 final : public QObject {
public:
    explicit CloseOnAltF4(QWidget* window) : QObject(window), window_(window) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F4 ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || key->isAutoRepeat()) {
            return false;
        }
        if (window_ != nullptr) {
            window_->close();
        }
        return true;
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

void closeOnAltF4(QWidget* window) {
    if (QWindow* native = window->windowHandle()) {
        native->installEventFilter(new CloseOnAltF4(window));
    }
}

} // namespace velmora
