/*
 * Paints a push button's bevel through the style, then places the glyph and the text on it itself.
 * Both rectangles are worked out afresh from the current size, font, text and window scale, so no
 * cached layout can go stale. The text's place follows from the glyph's.
 */
#include "ui/glyph_button.h"

#include "ui/design_scale.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace velmora {

GlyphButton::GlyphButton(int glyphSpacing, QWidget* parent)
    : QPushButton(parent), spacing_(glyphSpacing) {}

int GlyphButton::scaledSpacing() const {
    return DesignScale::of(this).length(spacing_);
}

QSize GlyphButton::glyphSize() const {
    const DesignScale scale = DesignScale::of(this);
    return {scale.length(iconSize().width()), scale.length(iconSize().height())};
}

// Centres glyph, gap and text as one block. With a 100 px button, a 16 px glyph, a 4 px gap and 40
// px of text, the block is 60 px wide and starts at 20.
QRect GlyphButton::glyphRect() const {
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const QSize glyph = glyphSize();
    const int total = glyph.width() + scaledSpacing() + textWidth;
    const int left = (width() - total) / 2;
    return {left, (height() - glyph.height()) / 2, glyph.width(), glyph.height()};
}

QRect GlyphButton::textRect() const {
    const QRect glyph = glyphRect();
    // right() is the glyph's last column, so + 1 steps past it: a glyph at 20 to 35 and a gap of 4
    // put the text at 40.
    const int left = glyph.right() + 1 + scaledSpacing();
    return {left, 0, fontMetrics().horizontalAdvance(text()), height()};
}

void GlyphButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    // Pressed, the face moves by the style's shift, as a plain push button's label does.
    QPoint shift;
    if (isDown()) {
        shift = {style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                 style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this)};
    }
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    painter.drawPixmap(glyphRect().topLeft() + shift,
                       icon().pixmap(glyphSize(), devicePixelRatio(), mode));
    painter.drawItemText(textRect().translated(shift), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                         isEnabled(), text(), QPalette::ButtonText);
}

} // namespace velmora
