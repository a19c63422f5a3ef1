#include "ui/error_box.h"

#include "platform/dialog_border.h"
#include "ui/app_identity.h"
#include "ui/design_scale.h"

#include <QMessageBox>

namespace velmora {

namespace {

// The border is told when the box is shown: its native window exists by then and is not
// mapped yet. Not by asking for winId() beforehand: that makes the box a native widget, and
// Qt then makes its siblings native too, the main window's screens among them, which then no
// longer repaint each other when one is lowered behind the other.
class ErrorBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        giveDialogBorder(windowHandle());
        QMessageBox::showEvent(event);
    }
};

} // namespace

QString frameworkErrorText(const QString& message) {
    return message.endsWith(QLatin1Char('.')) ? message : message + QLatin1Char('.');
}

void showFrameworkError(QWidget* parent, const QString& message) {
    ErrorBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                 frameworkErrorText(message), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("FrameworkErrorBox"));
    box.setTextFormat(Qt::PlainText); // user text is never markup
    scaleWindowFont(&box, DesignScale::of(parent));
    box.exec();
    // Back to the window the error came from, with its focus where the handler left it.
    if (parent != nullptr) {
        parent->window()->activateWindow();
    }
}

} // namespace velmora
