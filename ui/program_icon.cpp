#include "ui/program_icon.h"

#include <QCoreApplication>

namespace velmora {

namespace {

constexpr int kPictureSize = 32;

QIcon& sharedIcon() {
    static QIcon icon = [] {
        QIcon made;
        for (int size : {16, 22, 24, 32, 48, 64}) {
            made.addFile(QStringLiteral(":/icons/velmora-%1.png").arg(size), QSize(size, size));
        }
        // The pictures go with the application, not after it, at the end of the process.
        qAddPostRoutine([] { sharedIcon() = QIcon(); });
        return made;
    }();
    return icon;
}

} // namespace

QIcon programIcon() {
    return sharedIcon();
}

QPixmap aboutPicture(QSize size, double devicePixelRatio) {
    // Scaled as the icon scales its pictures: from the smallest one at least as large.
    QIcon picture(programIcon().pixmap(QSize(kPictureSize, kPictureSize), 1.0));
    if (size.width() * devicePixelRatio > kPictureSize ||
        size.height() * devicePixelRatio > kPictureSize) {
        picture.addFile(QStringLiteral(":/icons/velmora-256.png"));
    }
    return picture.pixmap(size, devicePixelRatio);
}

} // namespace velmora
