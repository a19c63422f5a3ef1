#pragma once

#include <QIcon>
#include <QString>

namespace velmora {

// A button glyph with its own greyed image for the disabled control, from the embedded
// resources ":/glyphs/<name>.png" and ":/glyphs/<name>-disabled.png".
inline QIcon twoStateGlyph(const QString& name) {
    QIcon icon;
    icon.addFile(QStringLiteral(":/glyphs/%1.png").arg(name), {}, QIcon::Normal);
    icon.addFile(QStringLiteral(":/glyphs/%1-disabled.png").arg(name), {}, QIcon::Disabled);
    return icon;
}

} // namespace velmora
