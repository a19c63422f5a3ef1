#include "ui/design_font.h"

#include <QStringList>

namespace velmora {

QFont designFont(const char* face, int pixelSize, bool bold) {
    QFont font(QString::fromLatin1(face));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void installFontSubstitutes() {
    // Liberation fonts are metric-compatible with the Windows faces and carry Cyrillic;
    // DejaVu stands behind them where they are missing.
    struct Substitute {
        const char* face;
        QStringList substitutes;
    };
    const Substitute table[] = {
        {"Arial", {"Liberation Sans", "DejaVu Sans"}},
        {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
        {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}},
        {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
        {"System", {"Liberation Sans", "DejaVu Sans"}},
    };
    for (const auto& s : table) {
        QFont::insertSubstitutions(QString::fromLatin1(s.face), s.substitutes);
    }
}

} // namespace velmora
