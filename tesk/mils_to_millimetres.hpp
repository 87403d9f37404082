// Mils to millimetres: x * 2.54 / 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/binary64_product.hpp"
#include "conversion/extended.hpp"
#include "conversion/hardware_binary64.hpp"
#include "conversion/length_constants.hpp"
#include "conversion/scaled_binary32.hpp"

namespace tesk {

// The two steps as they stand.
inline float mils_to_millimetres_in_steps(float mils) {
  return conv::apply_extended(mils, [](conv::Extended x) {
    return conv::divide_by_hundred(conv::multiply(x, conv::millimetres_per_inch));
  });
}

// One product where it is certain to give the same answer (in hardware binary64 where that is
// exact, in 64-bit integers otherwise), the two steps otherwise.
inline float mils_to_millimetres(float mils) {
  if constexpr (conv::hardware_binary64) {
    if (const auto quick = conv::scale_in_binary64(mils, conv::millimetres_per_mil_binary64))
      return *quick;
  } else {
    const conv::ScaledBinary32 quick =
        conv::scale_binary32(std::bit_cast<std::uint32_t>(mils), conv::millimetres_per_mil);
    if (quick.certain) return std::bit_cast<float>(quick.bits);
  }
  return mils_to_millimetres_in_steps(mils);
}

}  // namespace tesk
