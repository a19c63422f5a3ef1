#include "ui/shadow_label.h"

#include <QPainter>

namespace velmora {

void ShadowLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(contentsRect().translated(1, 1), flags, text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), flags, text());
}

} // namespace velmora
