/*
 * Sorts a key press by its key and receiver into a route, and separately turns a key into a
 * numeric code. Both functions only read their arguments. A text editor's viewport is first
 * swapped for the editor, so the type checks see the real field.
 */
#include "ui/key_preview.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace velmora {

namespace {

// Null and widgets of other types give false, as qobject_cast yields null for them.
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
    // Tested before the receiver is looked at, so it holds whatever has the focus. The modifiers
    // must be Shift alone: Ctrl+Shift+F10 goes on to Preview.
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
        // Qt reports Shift+Tab as Key_Backtab, so both directions are routed alike.
        return takesTab(field) ? KeyRoute::Preview : KeyRoute::Navigation;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Wider than the Enter case: check boxes and radio buttons count here too, while Enter on
        // them is previewed.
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
        // Qt gives letter keys one code whatever the case: a and A both return 65.
        return key;
    }
    // Zero stands for every key without a code here, such as the arrows and function keys.
    return 0;
}

} // namespace velmora
