#pragma once

#include "ui/design_scale.h"

#include <QProxyStyle>

namespace velmora {

// A scroll bar as wide as the window's scale draws the box it belongs to: the style's own width
// is for text at the design's size.
class ScaledBarStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric == PM_ScrollBarExtent || metric == PM_ScrollBarSliderMin) {
            return DesignScale::of(widget).length(base);
        }
        return base;
    }
};

} // namespace velmora
