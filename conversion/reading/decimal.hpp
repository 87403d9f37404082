// The value of a decimal number text, handed over one digit at a time.
//
// Promise: the magnitude is exactly the one the digits denote, whatever their number, held in a
// fixed amount of memory, and rounded once to the nearest binary64 value (ties to even); from
// there `binary64_to_binary32` rounds once more to binary32. No floating-point arithmetic is
// used, so the result is the same on every platform and under every float evaluation method.
#pragma once

#include <cstdint>

#include "conversion/reading/digit_scan.hpp"
#include "conversion/reading/short_decimal.hpp"

namespace conv {

class Decimal {
 public:
  // A digit (0-9) of the significand, in text order; `after_point` for the digits after the
  // decimal point.
  void add_digit(int digit, bool after_point) {
    if (significant_ == 0 && digit == 0) {
      // A leading zero: only one after the point moves the first significant digit.
      if (after_point && point_ > -count_limit) --point_;
      return;
    }
    if (!after_point && point_ < count_limit) ++point_;
    if (significant_ < leading_digits) leading_ = leading_ * 10 + static_cast<std::uint64_t>(digit);
    if (significant_ < stored_digits) {
      digits_[significant_] = static_cast<std::uint8_t>(digit);
    } else if (digit != 0) {
      dropped_nonzero_ = true;
    }
    if (significant_ < count_limit) ++significant_;
  }

  // A digit (0-9) of the exponent, in text order.
  void add_exponent_digit(int digit) {
    // Below count_limit / 10 the next step stays below count_limit.
    exponent_ = exponent_ < count_limit / 10 ? exponent_ * 10 + digit : count_limit;
  }
  void set_exponent_negative() { exponent_negative_ = true; }

  // The magnitude rounded to the nearest binary64 (ties to even): +0 when it is zero or too small,
  // +infinity when it is too large.
  std::uint64_t binary64_bits() const;
  // The same without the quick cases (the short conversion and the one product): their slow twin.
  std::uint64_t exact_binary64_bits() const;

 private:
  // Significant digits kept one by one. Every binary64 value and every midpoint between two
  // neighbours has at most 768 significant digits, so a number whose first 800 significant
  // digits are kept lies strictly between the same rounding boundaries as those digits followed
  // by an infinitesimal: the digits after them only matter as "some were not zero".
  static constexpr int stored_digits = 800;
  // Digit positions and the exponent saturate here: far beyond both the positions that can
  // decide a binary64 result and the length of any text that can be read, and small enough that
  // a position plus an exponent cannot overflow.
  static constexpr std::int64_t count_limit = 1'000'000'000'000'000'000;
  // The leading significant digits gathered into one integer for the short cases.
  static constexpr int leading_digits = digits_in_64_bits;

  // The number is 0.d1 d2 d3 ... * 10^(point_ + exponent) with d1 its first nonzero digit.
  std::uint64_t leading_ = 0;       // d1 ... d19 (fewer when there are fewer)
  std::int64_t significant_ = 0;    // how many significant digits arrived (saturating)
  std::int64_t point_ = 0;          // the decimal point relative to d1 (saturating)
  std::int64_t exponent_ = 0;       // magnitude of the exponent (saturating)
  bool exponent_negative_ = false;  // the exponent's sign
  bool dropped_nonzero_ = false;    // a nonzero digit beyond the stored ones arrived
  // d1 ... d800; only the first min(significant_, stored_digits) are ever read, so they are
  // left unset until written.
  std::uint8_t digits_[stored_digits];
};

// The binary64 nearest to n * 10^q (ties to even), for |q| <= short_decimal_max_exponent: the
// fast case of Decimal, for callers that have gathered the digits themselves. The same rounded
// on to binary32 is short_decimal_to_binary32, in short_decimal.hpp.
std::uint64_t short_decimal_to_binary64(std::uint64_t n, int q);

// Rounds a binary64 bit pattern to the nearest binary32 (ties to even), through the subnormals
// to zero and beyond the largest finite value to infinity; the sign is kept.
std::uint32_t binary64_to_binary32(std::uint64_t bits);

}  // namespace conv
