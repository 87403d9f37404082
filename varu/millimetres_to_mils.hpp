// Millimetres to mils: x / 2.54 * 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include "conversion/x87/converter.hpp"
#include "conversion/x87/extended.hpp"
#include "conversion/x87/length_constants.hpp"

namespace varu {

// The two steps as they stand.
inline float millimetres_to_mils_in_steps(float millimetres) {
  return conv::x87::in_extended_format(millimetres, [](conv::x87::Extended x) {
    return conv::x87::multiply(conv::x87::divide(x, conv::x87::conversion_factor_divisor),
                               conv::x87::hundred);
  });
}

struct MillimetresToMilsDirection {
  static constexpr conv::x87::OneProductFactor factor = {conv::x87::mils_per_millimetre_binary64,
                                                         conv::x87::mils_per_millimetre};
  static float in_steps(float millimetres) { return millimetres_to_mils_in_steps(millimetres); }
};

// The conversion as the program hands it to the loop.
using MillimetresToMils = conv::x87::OneProductConverter<MillimetresToMilsDirection>;

inline constexpr conv::x87::OneProductFactor mils_per_millimetre =
    MillimetresToMilsDirection::factor;

// One product where it is certain to give the same answer, the two steps otherwise.
inline float millimetres_to_mils(float millimetres) {
  return MillimetresToMils{}(millimetres);
}

}  // namespace varu
