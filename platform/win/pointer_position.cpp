/*
 * Scales a pixel by quotient and remainder, rounding from the remainder.
 */
#include "platform/win/pointer_position.h"

namespace velmora::win {

std::uint32_t normalisedPointerCoordinate(std::uint16_t pixel, int extent) {
    if (extent < 1) {
        return 0;
    }
    const std::uint64_t numerator = 65535ULL * pixel;
    const auto denominator = static_cast<std::uint64_t>(extent);
    std::uint64_t quotient = numerator / denominator;
    const std::uint64_t twiceRemainder = 2 * (numerator % denominator);
    // Pixel 960 of 1920 gives 32767 remainder 960, an exact half; 32767 is odd, so the result is
    // 32768.
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 == 1)) {
        ++quotient;
    }
    return static_cast<std::uint32_t>(quotient);
}

} // namespace velmora::win
