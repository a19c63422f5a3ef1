#include "hint_status_bar.h"

#include <QLabel>

namespace velmora {

namespace {
constexpr int kTopBorder = 2;
}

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
    const int h = height() - kTopBorder;
    panels_[0]->setGeometry(0, kTopBorder, firstWidth_, h);
    panels_[1]->setGeometry(firstWidth_, kTopBorder, width() - firstWidth_, h);
}

} // namespace velmora
