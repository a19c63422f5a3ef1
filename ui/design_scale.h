#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace velmora {

// How the designed layout is drawn in the room a window has: one factor for every length and
// font, and where the design's top-left corner lands.
//
// Controls carry their designed geometry and font height (setDesignGeometry, setDesignFont);
// apply() places and sizes them for a scale. Edges are scaled from the design's own coordinates
// and rounded, so controls that touch or keep apart in the design still do when scaled.
class DesignScale {
public:
    DesignScale() = default;
    DesignScale(double factor, QPoint offset) : factor_(factor), offset_(offset) {}

    // The main window's scale for a client area: the design (its controls above a status bar
    // along the bottom edge) at the largest size that fits, centred above the status bar. A
    // client area that is short of the design by no more than the empty band below the
    // buttons keeps the design at its own size, its top-left corner at the top-left.
    static DesignScale fitClientArea(QSize clientArea);
    // The scale in force for a widget: its window's, or the one the window was given.
    static DesignScale of(const QWidget* widget);

    double factor() const { return factor_; }
    QPoint offset() const { return offset_; }
    bool isIdentity() const { return factor_ == 1.0 && offset_.isNull(); }
    bool operator==(const DesignScale& other) const = default;

    // A designed length, and a designed font height in pixels (never rounded up: scaled text
    // must fit the box it was designed to fit).
    int length(int designed) const;
    int pixels(int designed) const;
    // The width of a designed one-pixel line.
    int line() const;
    // A designed rectangle in a parent whose designed top-left is parentOrigin (both in the
    // same designed coordinates); the result is relative to the scaled parent.
    QRect rect(const QRect& designed, QPoint parentOrigin = {}) const;
    // The status bar along the bottom edge, across the whole client area.
    QRect statusBar(QSize clientArea) const;

    // Places and sizes every descendant of root that has a designed geometry and sets the
    // scaled font of every one (root included) that has a designed font. A control whose
    // parent has no designed geometry is placed at the offset. Remembers the scale on root.
    void apply(QWidget* root) const;

private:
    double factor_ = 1.0;
    QPoint offset_;
};

// The designed geometry of a control in its parent; the control is placed there now.
void setDesignGeometry(QWidget* widget, const QRect& designed);
// The control's designed geometry, or an empty rectangle.
QRect designGeometry(const QWidget* widget);
// The designed font of a control, with its height in pixels at 96 dpi; set now at the scale in
// force.
void setDesignFont(QWidget* widget, const QFont& font, int designPixels);
// The font at the scale in force for a top-level window with no designed font of its own (a
// message box, a pop-up): its own font, scaled.
void scaleWindowFont(QWidget* window, const DesignScale& scale);

} // namespace velmora
