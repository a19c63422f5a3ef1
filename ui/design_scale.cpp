/*
 * Fits a layout designed at a fixed size into whatever room a window has. The designed geometry
 * and font of a control are kept as dynamic properties on the widget itself, and apply()
 * recomputes real positions and fonts from them, then leaves the factor and offset on the root.
 * Later calls find that scale by walking up the parents, so a control set up after apply() still
 * comes out at the right size. Since work starts from the designed values, repeated rescaling
 * gathers no rounding error.
 */
#include "ui/design_scale.h"

#include "ui/main_window_layout.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

constexpr const char* kFactorProperty = "velmoraScaleFactor";
constexpr const char* kOffsetProperty = "velmoraScaleOffset";
constexpr const char* kGeometryProperty = "velmoraDesignGeometry";
constexpr const char* kFontProperty = "velmoraDesignFont";
constexpr const char* kPixelsProperty = "velmoraDesignPixels";

// The lowest edge of the controls above the status bar, on either screen.
constexpr int contentBottom() {
    int bottom = 0;
    for (const ControlSpec& spec : kPasswordScreen) {
        bottom = std::max(bottom, spec.geometry.y() + spec.geometry.height());
    }
    for (const ControlSpec& spec : kTestScreen) {
        // A control reaching the bottom of the client area is left out; counting it would hide the
        // empty band that fitClientArea gives up first.
        if (spec.geometry.y() + spec.geometry.height() < kClientHeight) {
            bottom = std::max(bottom, spec.geometry.y() + spec.geometry.height());
        }
    }
    return bottom;
}

// Tiny while a window manager is still placing the window; never zero.
constexpr double kSmallestFactor = 1.0 / 4096;

// The designed top-left of a control in the coordinates of the nearest ancestor without a
// designed geometry.
QPoint designOrigin(const QWidget* widget) {
    QPoint origin;
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant g = w->property(kGeometryProperty);
        if (!g.isValid()) {
            break;
        }
        // Origins add up along the chain: a parent at (100, 50) inside a group at (20, 10) yields
        // (120, 60).
        origin += g.toRect().topLeft();
    }
    return origin;
}

void place(QWidget* widget, const DesignScale& scale) {
    const QVariant g = widget->property(kGeometryProperty);
    if (!g.isValid()) {
        return;
    }
    const QWidget* parent = widget->parentWidget();
    const bool inDesign = parent != nullptr && parent->property(kGeometryProperty).isValid();
    const QPoint parentOrigin = inDesign ? designOrigin(parent) : QPoint();
    QRect r = scale.rect(g.toRect(), parentOrigin);
    // The offset is added only at the outermost designed control; nested ones already move with
    // their parent, and adding it again would shift them twice.
    if (!inDesign) {
        r.translate(scale.offset());
    }
    widget->setGeometry(r);
}

void refont(QWidget* widget, const DesignScale& scale) {
    const QVariant f = widget->property(kFontProperty);
    if (!f.isValid()) {
        return;
    }
    QFont font = f.value<QFont>();
    // The height comes from the stored design pixels, not from the current font, so applying a
    // scale twice does not compound it.
    font.setPixelSize(scale.pixels(widget->property(kPixelsProperty).toInt()));
    // A font that merely equals the inherited one is still set explicitly, or a later change of
    // the parent's font would replace it.
    if (widget->font() != font || !widget->testAttribute(Qt::WA_SetFont)) {
        widget->setFont(font);
    }
}

} // namespace

DesignScale DesignScale::fitClientArea(QSize clientArea) {
    const double w = std::max(clientArea.width(), 0);
    const double h = std::max(clientArea.height(), 0);
    const double whole = std::min(w / kClientWidth, h / kClientHeight);
    double factor = whole;
    if (whole < 1.0) {
        // Short of the design: the status bar may rise over the empty band under the buttons
        // before anything needs to shrink.
        const int needed = contentBottom() + kStatusBarHeight;
        // Only the height is measured against the shorter need; the width must still fit in full,
        // and the cap of 1.0 keeps spare height from enlarging the design.
        factor = std::min({1.0, w / kClientWidth, h / needed});
    }
    factor = std::max(factor, kSmallestFactor);
    const DesignScale scaled(factor, {});
    const int designWidth = scaled.length(kClientWidth);
    const int designHeight = scaled.length(kClientHeight - kStatusBarHeight);
    const int above = clientArea.height() - scaled.length(kStatusBarHeight);
    // Half the spare room goes on each side: 900 wide for a scaled 800 gives 50. When the status
    // bar has risen over the band, the vertical difference is negative and is held at 0.
    return {factor, QPoint(std::max(0, (clientArea.width() - designWidth) / 2),
                           std::max(0, (above - designHeight) / 2))};
}

DesignScale DesignScale::of(const QWidget* widget) {
    // The nearest widget carrying a factor wins, starting with the widget itself; with none up the
    // chain, the result is factor 1 and no offset.
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant f = w->property(kFactorProperty);
        if (f.isValid()) {
            return {f.toDouble(), w->property(kOffsetProperty).toPoint()};
        }
    }
    return {};
}

int DesignScale::length(int designed) const {
    return int(std::lround(designed * factor_));
}

int DesignScale::pixels(int designed) const {
    // A hair of tolerance, so that 16 px at 1.25 stays 20 px whatever the rounding of 1.25.
    return std::max(1, int(std::floor(designed * factor_ + 1e-6)));
}

int DesignScale::line() const {
    return std::max(1, int(std::lround(factor_)));
}

QRect DesignScale::rect(const QRect& designed, QPoint parentOrigin) const {
    // Edges are rounded, not widths. At 1.25, neighbours spanning 0 to 10 and 10 to 20 get edges
    // 0, 13 and 25: widths of 13 and 12, with no gap or overlap.
    const QPoint topLeft = parentOrigin + designed.topLeft();
    const int left = length(topLeft.x());
    const int top = length(topLeft.y());
    const int right = length(topLeft.x() + designed.width());
    const int bottom = length(topLeft.y() + designed.height());
    // Subtracting the parent's rounded origin keeps the child's edges on the same window-wide grid
    // as controls outside that parent.
    return {left - length(parentOrigin.x()), top - length(parentOrigin.y()), right - left,
            bottom - top};
}

QRect DesignScale::statusBar(QSize clientArea) const {
    const int height = length(kStatusBarHeight);
    return {0, clientArea.height() - height, clientArea.width(), height};
}

void DesignScale::apply(QWidget* root) const {
    root->setProperty(kFactorProperty, factor_);
    root->setProperty(kOffsetProperty, offset_);
    refont(root, *this);
    // The order of the descendants does not matter, since place() reads the parents' designed
    // geometry, not their current one.
    for (QWidget* w : root->findChildren<QWidget*>()) {
        place(w, *this);
        refont(w, *this);
    }
}

void setDesignGeometry(QWidget* widget, const QRect& designed) {
    // Stored before placing, because place() reads the rectangle back from the property.
    widget->setProperty(kGeometryProperty, designed);
    place(widget, DesignScale::of(widget));
}

QRect designGeometry(const QWidget* widget) {
    return widget->property(kGeometryProperty).toRect();
}

void setDesignFont(QWidget* widget, const QFont& font, int designPixels) {
    widget->setProperty(kFontProperty, font);
    widget->setProperty(kPixelsProperty, designPixels);
    refont(widget, DesignScale::of(widget));
}

void scaleWindowFont(QWidget* window, const DesignScale& scale) {
    if (scale.factor() == 1.0) {
        // A default QFont drops a size set by an earlier call, so the window returns to its
        // inherited font.
        window->setFont(QFont());
        return;
    }
    // Starts from the application's font for this window, not the window's current one, so a
    // pop-up opened twice at 1.5 is not enlarged twice.
    QFont font = QApplication::font(window);
    // A font specified in points reports a pixel size of -1, so its point size is scaled instead.
    if (font.pixelSize() > 0) {
        font.setPixelSize(scale.pixels(font.pixelSize()));
    } else {
        font.setPointSizeF(font.pointSizeF() * scale.factor());
    }
    window->setFont(font);
}

} // namespace velmora
