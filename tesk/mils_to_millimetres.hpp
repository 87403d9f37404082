// Mils to millimetres: x * 2.54 / 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include "conversion/extended.hpp"
#include "conversion/length_constants.hpp"
#include "conversion/one_product_or_two_steps.hpp"

namespace tesk {

// The two steps as they stand.
inline float mils_to_millimetres_in_steps(float mils) {
  return conv::in_extended_format(mils, [](conv::Extended x) {
    return conv::divide_by_hundred(conv::multiply(x, conv::millimetres_per_inch));
  });
}

// One product where it is certain to give the same answer, the two steps otherwise.
inline float mils_to_millimetres(float mils) {
  return conv::one_product_or_two_steps(
      mils, {conv::millimetres_per_mil_binary64, conv::millimetres_per_mil},
      mils_to_millimetres_in_steps);
}

}  // namespace tesk
