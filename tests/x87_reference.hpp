// The two conversions in x87 long double arithmetic, and whether this platform can do them: the
// reference for the integer arithmetic of the programs, wherever long double is the 80-bit
// extended format rounding to its 64-bit significand. Elsewhere (binary64, IBM double-double,
// IEEE quad) long double arithmetic gives other answers, and tests against it must skip.
#pragma once

#include <limits>

namespace hardware_x87 {

// long double must have a 64-bit significand, and the arithmetic must round to all of it: some
// systems set the x87 precision control to 53 bits, which keeps the format but not its results.
inline bool extended_available() {
  if (std::numeric_limits<long double>::digits != 64) return false;
  // 1 + 2^-63 needs every one of the 64 significand bits; rounded to 53 it is 1.
  volatile long double one = 1.0L;
  volatile long double lowest_bit = 0x1p-63L;
  return one + lowest_bit != one;
}

// Each intermediate goes through a volatile long double, so it is rounded to the extended format
// whatever the compiler does with registers. 2.54 and 100.0 are binary64 literals, widened
// exactly.
inline float mils_to_millimetres(float mils) {
  volatile long double product = static_cast<long double>(mils) * 2.54;
  volatile long double quotient = product / 100.0;
  return static_cast<float>(quotient);
}

inline float millimetres_to_mils(float millimetres) {
  volatile long double quotient = static_cast<long double>(millimetres) / 2.54;
  volatile long double product = quotient * 100.0;
  return static_cast<float>(product);
}

}  // namespace hardware_x87
