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

inline constexpr conv::x87::OneProductFactor millimetres_per_mil = {
    conv::x87::millimetres_per_mil_binary64, conv::x87::millimetres_per_mil};

// One product where it is certain to give the same answer, the two steps otherwise.
inline float mils_to_millimetres(float mils) {
  return conv::x87::one_product_or_two_steps(mils, millimetres_per_mil,
                                             mils_to_millimetres_in_steps);
}

// The same as the program passes it to the loop: a function object whose one product's factor the
// bulk path can see, so that it can take the one products of many numbers at once.
struct MilsToMillimetres {
  static constexpr double one_product_factor = millimetres_per_mil.binary64;
  float operator()(float mils) const { return mils_to_millimetres(mils); }
};

}  // namespace tesk
