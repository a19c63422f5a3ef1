#pragma once

#include <QColor>
#include <QFont>

namespace velmora {

inline const QColor kMaroon{128, 0, 0};

// A font as the window's design names it: a face and a character height in pixels at 96 dpi.
// Faces missing on the station resolve to metric-compatible substitutes.
QFont designFont(const char* face, int pixelSize, bool bold = false);

// Registers the substitutes once per process, before any window is built.
void installFontSubstitutes();

} // namespace velmora
