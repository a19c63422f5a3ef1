/*
 * Draws a group box by hand: the etched frame first, then a background patch over the line, then
 * the caption on that patch. Both rectangles come from the current font's metrics, so they follow
 * a font change.
 */
#include "ui/caption_frame.h"

#include "ui/design_scale.h"

#include <QPainter>
#include <qdrawutil.h>

namespace velmora {

namespace {
constexpr int kCaptionIndent = 8;
}

CaptionFrame::CaptionFrame(QWidget* parent) : QGroupBox(parent) {}

QRect CaptionFrame::frameLineRect() const {
    // With a font 13 pixels high the line starts at 13 / 2 - 1 = 5.
    const int top = fontMetrics().height() / 2 - 1;
    return {0, top, width(), height() - top};
}

QRect CaptionFrame::captionRect() const {
    // An empty rectangle makes paintEvent() stop early, leaving the line unbroken.
    if (title().isEmpty()) {
        return {};
    }
    return {DesignScale::of(this).length(kCaptionIndent), 0,
            fontMetrics().horizontalAdvance(title()), fontMetrics().height()};
}

void CaptionFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An etched line: shadow, then highlight one pixel in.
    qDrawShadeRect(&painter, frameLineRect(), palette(), true, DesignScale::of(this).line());
    const QRect caption = captionRect();
    if (caption.isEmpty()) {
        return;
    }
    painter.fillRect(caption, palette().color(backgroundRole()));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());
}

} // namespace velmora
