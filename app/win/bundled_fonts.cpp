#include "app/win/bundled_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace velmora::win {

void loadBundledFonts() {
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    const QStringList files = fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files);
    for (const QString& file : files) {
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    }
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                              QStringLiteral("Microsoft Sans Serif"));
}

} // namespace velmora::win
