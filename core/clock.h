#pragma once

#include "core/test_state.h"

#include <cstdint>

namespace velmora {

// What the controller needs of time: the local time of day for the record, and a monotonic
// reading for measuring how long a pair was on screen.
class Clock {
public:
    virtual ~Clock() = default;
    virtual ClockReading timeOfDay() const = 0;
    virtual std::int64_t monotonicNs() const = 0;
};

// The machine's clocks.
class SystemClock final : public Clock {
public:
    ClockReading timeOfDay() const override;
    std::int64_t monotonicNs() const override;
};

} // namespace velmora
