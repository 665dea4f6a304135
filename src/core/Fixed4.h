#pragma once
// The fixed-point convention of measurements and prices.

#include <cstdint>

namespace qzm {

// Values marked x10000 are signed 64-bit integers holding the quantity times 10000.
using Fixed4 = std::int64_t;

}  // namespace qzm
