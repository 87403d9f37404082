// Mils to millimetres: x * 2.54 / 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/extended.hpp"
#include "conversion/hardware_binary64.hpp"
#include "conversion/length_constants.hpp"
#include "conversion/one_product_in_binary64.hpp"
#include "conversion/one_product_in_integers.hpp"

namespace tesk {

// The two steps as they stand.
inline float mils_to_millimetres_in_steps(float mils) {
  return conv::in_extended_format(mils, [](conv::Extended x) {
    return conv::divide_by_hundred(conv::multiply(x, conv::millimetres_per_inch));
  });
}

// One product where it is certain to give the same answer (in hardware binary64 where that is
// exact, in 64-bit integers otherwise), the two steps otherwise.
inline float mils_to_millimetres(float mils) {
  if constexpr (conv::hardware_binary64) {
    if (const auto quick =
            conv::one_product_in_binary64(mils, conv::millimetres_per_mil_binary64)) {
      return *quick;
    }
  } else {
    if (const auto quick = conv::one_product_in_integers(std::bit_cast<std::uint32_t>(mils),
                                                         conv::millimetres_per_mil)) {
      return std::bit_cast<float>(*quick);
    }
  }
  return mils_to_millimetres_in_steps(mils);
}

}  // namespace tesk
