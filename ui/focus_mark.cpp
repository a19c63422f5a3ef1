/*
 * Draws a focus ring as a transparent child widget laid over the control it marks. The mark
 * filters the control's events, and on a focus change, a resize or a new child it matches the
 * control's size, goes to the top and shows or hides itself. Painting fills four strips along its
 * own edges.
 */
#include "ui/focus_mark.h"

#include "ui/design_scale.h"

#include <QEvent>
#include <QPainter>

namespace velmora {

namespace {
// Two designed pixels: a one-pixel line next to the style's own frame reads as part of it.
constexpr int kRingWidth = 2;
} // namespace

FocusMark* FocusMark::attach(QWidget* control) {
    return new FocusMark(control);
}

FocusMark::FocusMark(QWidget* control) : QWidget(control), control_(control) {
    setObjectName(QStringLiteral("FocusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    follow();
}

void FocusMark::follow() {
    setGeometry(control_->rect());
    raise(); // over the viewport and scroll bars the control adds
    // Qt changes the focus widget before it sends FocusIn or FocusOut, so hasFocus() already gives
    // the new state here.
    setVisible(control_->hasFocus());
}

bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
    if (watched == control_) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Resize:
        case QEvent::ChildAdded:
            follow();
            break;
        default:
            break;
        }
    }
    // The control still handles each event itself.
    return false;
}

void FocusMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int width = kRingWidth * DesignScale::of(this).line();
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
    // bottom() is the last row inside the rectangle, hence the + 1: height 20 and width 2 fill
    // rows 18 and 19.
    painter.fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
    painter.fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
    painter.fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), colour);
}

} // namespace velmora
