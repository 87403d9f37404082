// Millimetres to mils: x / 2.54 * 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include "conversion/extended.hpp"
#include "conversion/length_constants.hpp"
#include "conversion/one_product_or_two_steps.hpp"

namespace varu {

// The two steps as they stand.
inline float millimetres_to_mils_in_steps(float millimetres) {
  return conv::in_extended_format(millimetres, [](conv::Extended x) {
    return conv::multiply(conv::divide(x, conv::millimetres_per_inch_divisor), conv::hundred);
  });
}

// One product where it is certain to give the same answer, the two steps otherwise.
inline float millimetres_to_mils(float millimetres) {
  return conv::one_product_or_two_steps(
      millimetres, {conv::mils_per_millimetre_binary64, conv::mils_per_millimetre},
      millimetres_to_mils_in_steps);
}

}  // namespace varu
