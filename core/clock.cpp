/*
 * Reads the wall clock, split into local hour, minute, second and millisecond, and the steady
 * clock, which setting the time does not move.
 */
#include "core/clock.h"

#include <chrono>
#include <ctime>

namespace velmora {

ClockReading SystemClock::timeOfDay() const {
    using namespace std::chrono;
    // One reading serves both seconds and milliseconds, so they belong to the same moment.
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // Before 1970 the remainder is negative: -250 becomes 750.
    return ClockReading{static_cast<std::uint16_t>(local.tm_hour),
                        static_cast<std::uint16_t>(local.tm_min),
                        static_cast<std::uint16_t>(local.tm_sec),
                        static_cast<std::uint16_t>(ms < 0 ? ms + 1000 : ms)};
}

std::int64_t SystemClock::monotonicNs() const {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace velmora
