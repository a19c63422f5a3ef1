#pragma once

#include <QString>

class QWidget;

namespace velmora {

// The window framework's error box: the message, a full stop unless it already ends in one,
// titled with the application title, an error icon and one OK button. Blocks until OK.
void showFrameworkError(QWidget* parent, const QString& message);

// The text it shows for a message (exposed for tests).
QString frameworkErrorText(const QString& message);

} // namespace velmora
