#include "ui/key_router.h"

#include "ui/main_window.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace velmora {

namespace {

bool takesTab(const QWidget* w) {
    if (auto* rich = qobject_cast<const QTextEdit*>(w)) {
        return !rich->tabChangesFocus();
    }
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) {
        return !plain->tabChangesFocus();
    }
    return false;
}

// A text field's viewport receives its keys through the field itself.
const QWidget* fieldOf(const QWidget* w) {
    if (w != nullptr && w->parentWidget() != nullptr &&
        (qobject_cast<const QTextEdit*>(w->parentWidget()) != nullptr ||
         qobject_cast<const QPlainTextEdit*>(w->parentWidget()) != nullptr)) {
        return w->parentWidget();
    }
    return w;
}

} // namespace

KeyRoute classifyKey(const QKeyEvent& event, const QWidget* receiver) {
    const int key = event.key();
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && event.modifiers() == Qt::ShiftModifier)) {
        return KeyRoute::WindowMenu;
    }
    const QWidget* field = fieldOf(receiver);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return qobject_cast<const QPushButton*>(field) != nullptr ? KeyRoute::PressFocusedButton
                                                                  : KeyRoute::Preview;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return takesTab(field) ? KeyRoute::Preview : KeyRoute::Navigation;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return qobject_cast<const QAbstractButton*>(field) != nullptr ? KeyRoute::Navigation
                                                                      : KeyRoute::Preview;
    default:
        return KeyRoute::Preview;
    }
}

int virtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Space:
        return 32;
    default:
        break;
    }
    // Digits and Latin letters share their codes with the virtual keys.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) {
        return key;
    }
    return 0;
}

KeyRouter::KeyRouter(MainWindow& window) : QObject(&window), window_(window) {}

bool KeyRouter::ownsKeyReceiver(QWidget* receiver) const {
    // The sex list, dropped down, is part of its combo box: its keys reach the list first.
    const QWidget* list = window_.sexListView();
    if (list != nullptr && receiver->window() == list->window()) {
        return receiver == list;
    }
    // A key the focused control ignores travels on to its parents; only its first receiver
    // counts, so the handler sees each press once.
    QWidget* focus = QApplication::focusWidget();
    if (receiver != (focus != nullptr ? focus : &window_)) {
        return false;
    }
    return receiver->window() == &window_;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    auto* receiver = static_cast<QWidget*>(watched);
    if (!ownsKeyReceiver(receiver)) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    // A covered control may keep the focus, but its keys reach only the window's handler.
    const bool covered = window_.isCovered(receiver);
    KeyRoute route = classifyKey(*key, receiver);
    if (covered && route == KeyRoute::PressFocusedButton) {
        route = KeyRoute::Preview;
    }
    switch (route) {
    case KeyRoute::WindowMenu:
        // Where the window menu sits: the top-left corner of the client area.
        window_.showSystemMenu(window_.mapToGlobal(QPoint(0, 0)));
        return true;
    case KeyRoute::PressFocusedButton:
        static_cast<QPushButton*>(receiver)->click();
        return true;
    case KeyRoute::Navigation:
        return false;
    case KeyRoute::Preview:
        break;
    }
    const int virtualKey = virtualKeyOf(*key);
    const TestState& state = window_.controller().state();
    if (virtualKey == kKeyEnter &&
        (state.Stage == StageSignIn || state.Stage == StageSubjectEntry) &&
        !window_.dateAllowsEnter()) {
        return true;
    }
    const int stage = state.Stage;
    const int item = state.ItemNo;
    window_.controller().FormKeyDown(virtualKey);
    // The Enter that showed the next pair is not typed into it as well.
    const bool advanced = stage == StageTest && (state.ItemNo != item || state.Stage != stage);
    return covered || advanced; // otherwise the control still gets the key, unchanged
}

} // namespace velmora
