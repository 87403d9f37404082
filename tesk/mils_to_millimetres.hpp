// Mils to millimetres: x * 2.54 / 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/extended.hpp"
#include "conversion/length_constants.hpp"
#include "conversion/scaled_binary32.hpp"

namespace tesk {

// The two steps as they stand.
inline float mils_to_millimetres_in_steps(float mils) {
  return conv::apply_extended(mils, [](conv::Extended x) {
    return conv::divide_by_hundred(conv::multiply(x, conv::millimetres_per_inch));
  });
}

// One product where it is certain to give the same answer, the two steps otherwise.
inline float mils_to_millimetres(float mils) {
  const conv::ScaledBinary32 quick =
      conv::scale_binary32(std::bit_cast<std::uint32_t>(mils), conv::millimetres_per_mil);
  return quick.certain ? std::bit_cast<float>(quick.bits) : mils_to_millimetres_in_steps(mils);
}

}  // namespace tesk
