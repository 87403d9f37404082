// Mils to millimetres: x * 2.54 / 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include "conversion/x87/extended.hpp"
#include "conversion/x87/length_constants.hpp"
#include "conversion/x87/one_product_or_two_steps.hpp"

namespace tesk {

// The two steps as they stand.
inline float mils_to_millimetres_in_steps(float mils) {
  return conv::x87::in_extended_format(mils, [](conv::x87::Extended x) {
    return conv::x87::divide(conv::x87::multiply(x, conv::x87::conversion_factor),
                             conv::x87::hundred_divisor);
  });
}

// One product where it is certain to give the same answer, the two steps otherwise.
inline float mils_to_millimetres(float mils) {
  return conv::x87::one_product_or_two_steps(
      mils, {conv::x87::millimetres_per_mil_binary64, conv::x87::millimetres_per_mil},
      mils_to_millimetres_in_steps);
}

}  // namespace tesk
