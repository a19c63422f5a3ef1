#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace velmora {

// The program's icon, decoded once for the whole process and shared: the main window's icon,
// at the sizes window managers and taskbars draw (up to 64 px; the 128 and 256 px pictures are
// for the desktop's icon theme), and the About box's picture.
QIcon programIcon();

// The About box's picture, at `size` (device-independent pixels) for a screen of the given
// pixel ratio: the icon's own 32-pixel picture at the designed size, and drawn larger from the
// 256-pixel one, decoded only then and not kept.
QPixmap aboutPicture(QSize size, double devicePixelRatio);

} // namespace velmora
