// Millimetres to mils: x / 2.54 * 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include "conversion/x87/extended.hpp"
#include "conversion/x87/length_constants.hpp"
#include "conversion/x87/one_product_or_two_steps.hpp"

namespace varu {

// The two steps as they stand.
inline float millimetres_to_mils_in_steps(float millimetres) {
  return conv::x87::in_extended_format(millimetres, [](conv::x87::Extended x) {
    return conv::x87::multiply(conv::x87::divide(x, conv::x87::conversion_factor_divisor),
                               conv::x87::hundred);
  });
}

inline constexpr conv::x87::OneProductFactor mils_per_millimetre = {
    conv::x87::mils_per_millimetre_binary64, conv::x87::mils_per_millimetre};

// One product where it is certain to give the same answer, the two steps otherwise.
inline float millimetres_to_mils(float millimetres) {
  return conv::x87::one_product_or_two_steps(millimetres, mils_per_millimetre,
                                             millimetres_to_mils_in_steps);
}

// The same as the program passes it to the loop: a function object whose one product's factor the
// bulk path can see, so that it can take the one products of many numbers at once.
struct MillimetresToMils {
  static constexpr double one_product_factor = mils_per_millimetre.binary64;
  float operator()(float millimetres) const { return millimetres_to_mils(millimetres); }
};

}  // namespace varu
