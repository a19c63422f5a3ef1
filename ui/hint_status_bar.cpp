#include "ui/hint_status_bar.h"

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
    panels_[0]->setGeometry(0, 0, firstWidth_, height());
    panels_[1]->setGeometry(firstWidth_, 0, width() - firstWidth_, height());
}

} // namespace velmora
