#include "ui/error_box.h"

#include "platform/dialog_border.h"
#include "ui/app_identity.h"
#include "ui/design_scale.h"

#include <QMessageBox>

namespace velmora {

QString frameworkErrorText(const QString& message) {
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

void showFrameworkError(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                    frameworkErrorText(message), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("FrameworkErrorBox"));
    box.setTextFormat(Qt::PlainText); // user text is never markup
    scaleWindowFont(&box, DesignScale::of(parent));
    box.winId(); // the native window, to tell its border before it is shown
    giveDialogBorder(box.windowHandle());
    box.exec();
    // Back to the window the error came from, with its focus where the handler left it.
    if (parent != nullptr) {
        parent->window()->activateWindow();
    }
}

} // namespace velmora
