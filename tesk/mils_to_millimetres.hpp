// Mils to millimetres: x * 2.54 / 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include "conversion/extended.hpp"
#include "conversion/length_constants.hpp"

namespace tesk {

inline float mils_to_millimetres(float mils) {
  return conv::apply_extended(mils, [](conv::Extended x) {
    return conv::divide_by_hundred(conv::multiply(x, conv::millimetres_per_inch));
  });
}

}  // namespace tesk
