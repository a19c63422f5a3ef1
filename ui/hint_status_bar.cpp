#include "ui/hint_status_bar.h"

#include "ui/design_scale.h"

#include <QLabel>

namespace velmora {

HintStatusBar::HintStatusBar(int firstPanelWidth, QWidget* parent)
    : QStatusBar(parent), firstWidth_(firstPanelWidth) {
    setSizeGripEnabled(false);
    for (int i = 0; i < 2; ++i) {
        // Placed by hand rather than by the status bar's own layout, whose margins and gaps
        // would move the second panel and squeeze the text.
        auto* panel = new QLabel(this);
        panel->setAlignment(Qt::AlignCenter);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMargin(0);
        panel->setIndent(0);
        panels_[i] = panel;
    }
}

void HintStatusBar::resizeEvent(QResizeEvent* event) {
    QStatusBar::resizeEvent(event);
    // The panels take the bar's whole height: the text's line, descenders included, needs it.
    // The first panel's width is designed, and follows the window's scale.
    const int first = DesignScale::of(this).length(firstWidth_);
    panels_[0]->setGeometry(0, 0, first, height());
    panels_[1]->setGeometry(first, 0, width() - first, height());
}

} // namespace velmora
