#pragma once

#include <QString>

class QWidget;

namespace velmora {

// A group box's caption or a control's whole text, always as plain text.
void setControlText(QWidget* w, const QString& text);

} // namespace velmora
