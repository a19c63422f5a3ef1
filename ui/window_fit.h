#pragma once

#include <QObject>

#include <functional>

class QTimer;

namespace velmora {

// The window manager reframes a window some time after it was told of a change (shown,
// maximised, restored), and no event reports the new frame by itself: a window that fits
// itself to its frame checks again for a while.
class ReframeWatch : public QObject {
public:
    // Runs check every intervalMs, at most checks times from each start(); a check that
    // returns false ends the round early.
    ReframeWatch(QObject* parent, int checks, std::function<bool()> check);

    // Starts a new round of checks, or restarts the one under way.
    void start();

private:
    static constexpr int kIntervalMs = 50;

    QTimer* timer_;
    const int checks_;
    int checksLeft_ = 0;
    std::function<bool()> check_;
};

} // namespace velmora
