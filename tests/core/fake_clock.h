#pragma once

#include "core/clock.h"

#include <cstdint>

namespace velmora::testing {

// A clock that moves only when told to. Time of day and the monotonic reading advance together,
// unless a test sets the time of day on its own (a clock adjustment).
class FakeClock final : public Clock {
public:
    ClockReading timeOfDay() const override {
        const std::int64_t ms = (dayMs_ % kDayMs + kDayMs) % kDayMs;
        return ClockReading{static_cast<std::uint16_t>(ms / 3'600'000),
                            static_cast<std::uint16_t>(ms / 60'000 % 60),
                            static_cast<std::uint16_t>(ms / 1000 % 60),
                            static_cast<std::uint16_t>(ms % 1000)};
    }
    std::int64_t monotonicNs() const override { return monoNs_; }

    void setTimeOfDay(int h, int m, int s, int ms) {
        dayMs_ = ((h * 60 + m) * 60 + s) * 1000LL + ms;
    }
    void advanceMs(std::int64_t ms) {
        dayMs_ += ms;
        monoNs_ += ms * 1'000'000;
    }

private:
    static constexpr std::int64_t kDayMs = 86'400'000;
    std::int64_t dayMs_ = 36'000'000; // 10:00:00.000
    std::int64_t monoNs_ = 1'000'000'000;
};

} // namespace velmora::testing
