#pragma once

#include <QPushButton>

namespace velmora {

// A push button that shows its glyph left of its text with a set gap between them, the two
// centred together in the button.
class GlyphButton : public QPushButton {
    Q_OBJECT
public:
    GlyphButton(int glyphSpacing, QWidget* parent = nullptr);

    // The designed gap; drawn at the window's scale, as is the glyph (iconSize() as designed).
    int glyphSpacing() const { return spacing_; }
    int scaledSpacing() const;
    QSize glyphSize() const;
    // Where the glyph and the text are drawn, in the button's coordinates.
    QRect glyphRect() const;
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int spacing_;
};

} // namespace velmora
