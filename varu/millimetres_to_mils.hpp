// Millimetres to mils: x / 2.54 * 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/extended.hpp"
#include "conversion/length_constants.hpp"
#include "conversion/scaled_binary32.hpp"

namespace varu {

// The two steps as they stand.
inline float millimetres_to_mils_in_steps(float millimetres) {
  return conv::apply_extended(millimetres, [](conv::Extended x) {
    return conv::multiply(conv::divide(x, conv::millimetres_per_inch_divisor), conv::hundred);
  });
}

// One product where it is certain to give the same answer, the two steps otherwise.
inline float millimetres_to_mils(float millimetres) {
  const conv::ScaledBinary32 quick =
      conv::scale_binary32(std::bit_cast<std::uint32_t>(millimetres), conv::mils_per_millimetre);
  return quick.certain ? std::bit_cast<float>(quick.bits)
                       : millimetres_to_mils_in_steps(millimetres);
}

}  // namespace varu
