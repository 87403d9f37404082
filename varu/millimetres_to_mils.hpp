// Millimetres to mils: x / 2.54 * 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/extended.hpp"
#include "conversion/hardware_binary64.hpp"
#include "conversion/length_constants.hpp"
#include "conversion/one_product_in_binary64.hpp"
#include "conversion/one_product_in_integers.hpp"

namespace varu {

// The two steps as they stand.
inline float millimetres_to_mils_in_steps(float millimetres) {
  return conv::in_extended_format(millimetres, [](conv::Extended x) {
    return conv::multiply(conv::divide(x, conv::millimetres_per_inch_divisor), conv::hundred);
  });
}

// One product where it is certain to give the same answer (in hardware binary64 where that is
// exact, in 64-bit integers otherwise), the two steps otherwise.
inline float millimetres_to_mils(float millimetres) {
  if constexpr (conv::hardware_binary64) {
    if (const auto quick =
            conv::one_product_in_binary64(millimetres, conv::mils_per_millimetre_binary64))
      return *quick;
  } else {
    if (const auto quick = conv::one_product_in_integers(std::bit_cast<std::uint32_t>(millimetres),
                                                         conv::mils_per_millimetre)) {
      return std::bit_cast<float>(*quick);
    }
  }
  return millimetres_to_mils_in_steps(millimetres);
}

}  // namespace varu
