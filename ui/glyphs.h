#pragma once

#include <QIcon>
#include <QString>

namespace velmora {

// A button glyph with its own greyed image for the disabled control, from the embedded
// resources ":/glyphs/<name>.png" and ":/glyphs/<name>-disabled.png" (16 px, as designed), each
// also drawn at 32 and 48 px ("<name>-32.png"...) for a window drawn larger or a high-density
// screen.
inline QIcon twoStateGlyph(const QString& name) {
    QIcon icon;
    for (const char* size : {"", "-32", "-48"}) {
        const QString suffix = QString::fromLatin1(size);
        icon.addFile(QStringLiteral(":/glyphs/%1%2.png").arg(name, suffix), {}, QIcon::Normal);
        icon.addFile(QStringLiteral(":/glyphs/%1-disabled%2.png").arg(name, suffix), {},
                     QIcon::Disabled);
    }
    return icon;
}

} // namespace velmora
