// The value of a decimal number text, handed over one digit at a time.
//
// Promise: the magnitude is exactly the one the digits denote, whatever their number, held in a
// fixed amount of memory, and rounded once to the nearest binary64 value (ties to even); from
// there `binary64_to_binary32` rounds once more to binary32. No floating-point arithmetic is
// used, so the result is the same on every platform and under every float evaluation method.
#pragma once

#include <cstdint>

namespace conv {

class Decimal {
 public:
  // A digit (0-9) of the significand, in text order; `after_point` for the digits after the
  // decimal point.
  void add_digit(int digit, bool after_point);
  // A digit (0-9) of the exponent, in text order.
  void add_exponent_digit(int digit);
  void set_exponent_negative();

  // The magnitude rounded to the nearest binary64 (ties to even): +0 when it is zero or too small,
  // +infinity when it is too large.
  std::uint64_t binary64_bits() const;

 private:
  // (filled in by the implementation)
};

// Rounds a binary64 bit pattern to the nearest binary32 (ties to even), through the subnormals
// to zero and beyond the largest finite value to infinity; the sign is kept.
std::uint32_t binary64_to_binary32(std::uint64_t bits);

}  // namespace conv
