/*
 * Puts a text into a widget through the setter that suits its type; the first matching cast wins.
 * A null pointer or a widget of another type matches no branch and is left alone.
 */
#include "ui/control_text.h"

#include "ui/date_edit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace velmora {

void setControlText(QWidget* w, const QString& text) {
    if (auto* box = qobject_cast<QGroupBox*>(w)) {
        box->setTitle(text);
        // The field inside a group box is announced by the box's caption.
        for (auto* edit : box->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Only direct children are renamed, so fields inside nested boxes keep their names.
            edit->setAccessibleName(text);
        }
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        button->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // This has an effect only on an editable combo box.
        combo->setEditText(text);
    } else if (auto* date = qobject_cast<DateEdit*>(w)) {
        date->setDesignText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        rich->setPlainText(text);
    }
}

} // namespace velmora
