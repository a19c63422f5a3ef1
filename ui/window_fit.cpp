/*
 * Repeats a check on a timer for a limited number of rounds.
 */
#include "ui/window_fit.h"

#include <QTimer>

#include <utility>

namespace velmora {

ReframeWatch::ReframeWatch(QObject* parent, int checks, std::function<bool()> check)
    : QObject(parent), timer_(new QTimer(this)), checks_(checks), check_(std::move(check)) {
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        // With checks_ at 3 the counter falls to 2, 1, 0 and the third check stops the timer.
        if (!check_() || --checksLeft_ <= 0) {
            timer_->stop();
        }
    });
}

void ReframeWatch::start() {
    checksLeft_ = checks_;
    timer_->start();
}

} // namespace velmora
