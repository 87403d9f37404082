// Mils to millimetres: x * 2.54 / 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include "conversion/x87/converter.hpp"
#include "conversion/x87/extended.hpp"
#include "conversion/x87/length_constants.hpp"

namespace tesk {

// The two steps as they stand.
inline float mils_to_millimetres_in_steps(float mils) {
  return conv::x87::in_extended_format(mils, [](conv::x87::Extended x) {
    return conv::x87::divide(conv::x87::multiply(x, conv::x87::conversion_factor),
                             conv::x87::hundred_divisor);
  });
}

struct MilsToMillimetresDirection {
  static constexpr conv::x87::OneProductFactor factor = {conv::x87::millimetres_per_mil_binary64,
                                                         conv::x87::millimetres_per_mil};
  static float in_steps(float mils) { return mils_to_millimetres_in_steps(mils); }
};

// The conversion as the program hands it to the loop.
using MilsToMillimetres = conv::x87::OneProductConverter<MilsToMillimetresDirection>;

inline constexpr conv::x87::OneProductFactor millimetres_per_mil =
    MilsToMillimetresDirection::factor;

// One product where it is certain to give the same answer, the two steps otherwise.
inline float mils_to_millimetres(float mils) {
  return MilsToMillimetres{}(mils);
}

}  // namespace tesk
