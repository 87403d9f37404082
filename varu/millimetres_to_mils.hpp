// Millimetres to mils: x / 2.54 * 100, each step rounded to the extended format, then one
// rounding to binary32. Inline, so that the bulk loop compiles it in.
#pragma once

#include "conversion/extended.hpp"
#include "conversion/length_constants.hpp"

namespace varu {

inline float millimetres_to_mils(float millimetres) {
  return conv::apply_extended(millimetres, [](conv::Extended x) {
    return conv::multiply(conv::divide(x, conv::millimetres_per_inch_divisor), conv::hundred);
  });
}

}  // namespace varu
