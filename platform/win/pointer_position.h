#pragma once

#include <cstdint>

namespace velmora::win {

// An absolute pointer coordinate for mouse_event: 65535 / extent × pixel, rounded to the
// nearest integer with halves to even. Exact integer arithmetic, so no screen size rounds
// differently from the exact quotient. An extent below 1 gives 0.
std::uint32_t normalisedPointerCoordinate(std::uint16_t pixel, int extent);

} // namespace velmora::win
