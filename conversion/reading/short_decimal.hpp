// The short case of decimal conversion, n * 10^q with n < 2^64 and a small |q|, in the header so
// that the bulk reader compiles it into its own loop; the general conversion in decimal.cpp takes
// it as its quick case.
//
// Promise: the same exact results as the general conversion. The arithmetic is in integers, but
// for seven_digit_decimal_value, which divides in hardware binary64 where that is exactly
// binary64 (hardware_binary64.hpp) and falls back to the integer steps elsewhere.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "conversion/numeric/hardware_binary64.hpp"
#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/numeric/wide_int.hpp"
#include "conversion/reading/digit_scan.hpp"
#include "conversion/reading/powers_of_five.hpp"

namespace conv {

// The exponents the short conversion takes: those of the exact powers of five.
inline constexpr int short_decimal_max_exponent = max_exact_power_of_five;

namespace detail {

// Top 64 bits of a nonzero 128-bit value.
constexpr LeadingBits leading_bits(U128 v) {
  if (v.hi == 0) {
    const int zeros = std::countl_zero(v.lo);
    return {v.lo << zeros, -zeros, false};
  }
  const int zeros = std::countl_zero(v.hi);
  if (zeros == 0) return {v.hi, 64, v.lo != 0};
  return {(v.hi << zeros) | (v.lo >> (64 - zeros)), 64 - zeros, (v.lo << zeros) != 0};
}

}  // namespace detail

// n * 10^q for nonzero n and |q| <= short_decimal_max_exponent, as its leading 64 bits.
constexpr LeadingBits short_decimal_leading_bits(std::uint64_t n, int q) {
  if (q >= 0) {
    // n * 5^q < 2^64 * 2^63 is an exact 128-bit product; the 2^q goes to the exponent.
    LeadingBits x =
        detail::leading_bits(multiply_64x64(n, powers_of_five[static_cast<std::size_t>(q)]));
    x.lowest_bit_exponent += q;
    return x;
  }
  // n * 10^-k = (n / 5^k) * 2^-k. With both n and 5^k scaled to a set top bit, the quotient of
  // the scaled dividend has exactly 64 bits, and its remainder tells whether anything is left.
  const int k = -q;
  const ScaledPowerOfFive& d = scaled_powers_of_five[static_cast<std::size_t>(k)];
  const int zeros = std::countl_zero(n);
  const std::uint64_t normalized = n << zeros;
  const ScaledDividend numerator = scaled_dividend(normalized, d.divisor.value());
  const QuotientRemainder qr = d.divisor.divide(numerator.value);
  return {qr.quotient, d.shift - zeros - k - numerator.shift, qr.remainder != 0};
}

// n * 10^q rounded to the nearest binary64 and that rounded on to binary32 (ties to even both
// times), for n < 10^19 and |q| <= 19, where the result is always normal or zero: the same as
// binary64_to_binary32(short_decimal_to_binary64(n, q)), in one go.
constexpr std::uint32_t short_decimal_to_binary32(std::uint64_t n, int q) {
  if (n == 0) return 0;
  // 10^-19 <= x < 10^38 lies inside the normal binary32 range, so the two roundings are plain
  // shifts: 11 bits off for binary64 (with the remainder's say), then 29 exact bits for binary32.
  // A carry to 2^53 or 2^24 lands on the next power of two and raises the exponent by itself.
  const LeadingBits x = short_decimal_leading_bits(n, q);
  const std::uint64_t binary64_significand = shift_right_rounded(x.significand, 11, x.truncated);
  const std::uint64_t significand = shift_right_rounded(binary64_significand, 29, false);
  return pack<Binary32>(x.top_bit_exponent(), significand);
}

namespace detail {

struct PowerOfTenQuotient {
  std::uint64_t quotient;
  bool truncated;  // the remainder is not zero
};

// A division by a constant compiles into a multiplication and shifts; the case is chosen per
// number, but in bulk input it is nearly always the same one.
template <int k>
constexpr PowerOfTenQuotient divide_by_ten_to(std::uint64_t n) {
  constexpr std::uint64_t divisor = small_powers_of_ten[k];
  return {n / divisor, n % divisor != 0};
}

constexpr PowerOfTenQuotient divide_by_power_of_ten(std::uint64_t n, int k) {
  switch (k) {
    case 0:
      return divide_by_ten_to<0>(n);
    case 1:
      return divide_by_ten_to<1>(n);
    case 2:
      return divide_by_ten_to<2>(n);
    case 3:
      return divide_by_ten_to<3>(n);
    case 4:
      return divide_by_ten_to<4>(n);
    case 5:
      return divide_by_ten_to<5>(n);
    case 6:
      return divide_by_ten_to<6>(n);
    default:
      return divide_by_ten_to<7>(n);
  }
}

}  // namespace detail

// The value of a text of at most seven digits, n * 10^-k for n < 10^7 and 0 <= k <= 7, rounded
// to binary32: the same as short_decimal_to_binary32(n, -k).
//
// Rounding through binary64 first changes nothing here, so one rounding serves. It could only
// change the result if the binary64 rounding of x = n / 10^k landed on a binary32 midpoint
// M = a * 2^s (a odd, below 2^25) that x is not equal to, which needs |x - M| < 2^-53 * M. But
// x - M is a fraction with denominator 10^k * 2^max(0, -s), so |x - M| >= 1 / (10^k * 2^-s) when
// s < 0 (and >= 10^-k otherwise), and with M <= 2^24 that bound asks for 10^k > 2^28: k >= 9.
constexpr std::uint32_t seven_digit_decimal_to_binary32(std::uint32_t n, int k) {
  if (n == 0) return 0;
  // n moved up to a set top bit, then divided: the quotient keeps at least 64 - 24 = 40 bits
  // (10^7 < 2^24), more than the 24 kept and the rounding bit, and the remainder says whether
  // anything lies beyond them.
  const int zeros = std::countl_zero(std::uint64_t{n});
  const detail::PowerOfTenQuotient q = detail::divide_by_power_of_ten(std::uint64_t{n} << zeros, k);
  // The quotient moved up to a set top bit as well, so that the 24 bits kept are always the top
  // ones: a fixed shift, with the remainder's say on a tie.
  const int quotient_zeros = std::countl_zero(q.quotient);
  const std::uint64_t significand =
      shift_right_rounded(q.quotient << quotient_zeros, 40, q.truncated);
  // x lies in [2^top, 2^(top + 1)).
  return pack<Binary32>(63 - quotient_zeros - zeros, significand);
}

// Clinger's fast path, the one proof that every quick decimal value here rests on: for
// n <= 2^53 and |q| <= 22, n and 10^|q| are exact doubles, so one hardware product or quotient,
// rounded once to nearest (no operation fused or reordered, the default rounding mode), is the
// binary64 nearest to n * 10^q, and the conversion to float rounds that on to binary32: the
// reader's two roundings exactly. A minus sign flips the sign bit of the result, which commutes
// with both roundings (and gives -0 for "-0", as the reader does). seven_digit_decimal_value
// below, exact_value (short_text.cpp) and the vector kinds' lane texts take their values so.
inline constexpr std::uint64_t exact_binary64_significand_limit = std::uint64_t{1} << 53;
inline constexpr int exact_binary64_power_limit = 22;

// 10^0 to 10^22 as doubles, every one exact (5^22 < 2^53).
inline constexpr auto exact_binary64_powers_of_ten = [] {
  std::array<double, exact_binary64_power_limit + 1> powers{};
  double power = 1;
  for (double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The same value, n * 10^-k for n < 10^7 and 0 <= k <= 7, as a float: by one hardware division
// where double arithmetic is exact binary64 (Clinger's fast path, above), by the integer steps
// above otherwise.
inline float seven_digit_decimal_value(std::uint32_t n, int k) {
  if constexpr (hardware_binary64) {
    return static_cast<float>(static_cast<double>(n) /
                              exact_binary64_powers_of_ten[static_cast<std::size_t>(k)]);
  } else {
    return std::bit_cast<float>(seven_digit_decimal_to_binary32(n, k));
  }
}

}  // namespace conv
