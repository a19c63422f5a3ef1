/*
 * Paints the text twice, the Light copy first and shifted right and down by the scaled line width,
 * so that the WindowText copy lies over its shadow.
 */
#include "ui/shadow_label.h"

#include "ui/design_scale.h"

#include <QPainter>

namespace velmora {

void ShadowLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.setPen(palette().color(QPalette::Light));
    const int shadow = DesignScale::of(this).line();
    painter.drawText(contentsRect().translated(shadow, shadow), flags, text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), flags, text());
}

} // namespace velmora
