// The x87 extended format in integer arithmetic: values with a 64-bit significand, the two
// operations the converters chain (product and quotient, each rounded to 64 bits, to nearest,
// ties to even) and the final rounding to binary32.
//
// Promise: bit for bit the answers of x87 long double arithmetic with 64-bit precision control,
// on any processor and under any compiler, with no floating-point operation involved. The
// 15-bit exponent range is not modelled: products and quotients of binary32 values with these
// constants stay far inside it.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/numeric/wide_int.hpp"

namespace conv::x87 {

// A finite, non-zero value: significand * 2^(exponent - 63), the significand's top bit set.
struct Extended {
  std::uint64_t significand;
  std::int32_t exponent;
  bool negative;
};

// A divisor held with the reciprocal of its significand, ready for repeated division.
struct ExtendedDivisor {
  Divisor64 significand;
  std::int32_t exponent;
  bool negative;
};

// A finite, non-zero IEEE value of the given format, given by its bit pattern, as an extended
// value, exactly: its significand, subnormal or not, fits 64 bits.
template <class Format>
constexpr Extended extended_from_ieee(std::uint64_t bits) {
  const std::uint64_t fraction = bits & Format::fraction_mask;
  const auto field = static_cast<int>((bits >> Format::fraction_bits) & Format::max_field);
  const bool negative = (bits & Format::sign_bit) != 0;
  if (field == 0) {  // subnormal: fraction * 2^(min_exponent - fraction_bits)
    const int shift = std::countl_zero(fraction);
    return {fraction << shift, Format::min_exponent - Format::fraction_bits + 63 - shift, negative};
  }
  return {(fraction | Format::hidden_bit) << (63 - Format::fraction_bits), field - Format::bias,
          negative};
}

constexpr Extended extended_from_binary64(std::uint64_t bits) {
  return extended_from_ieee<Binary64>(bits);
}

constexpr Extended extended_from_binary32(std::uint32_t bits) {
  return extended_from_ieee<Binary32>(bits);
}

constexpr ExtendedDivisor divisor_from_binary64(std::uint64_t bits) {
  const Extended value = extended_from_binary64(bits);
  return {Divisor64(value.significand), value.exponent, value.negative};
}

namespace detail {

inline constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// Adds the rounding increment `up` (0 or 1); a carry out of the top bit turns the significand
// back into 2^63 and raises the exponent.
constexpr Extended round_up_by(std::uint64_t significand, std::uint64_t up, std::int32_t exponent,
                               bool negative) {
  significand += up;
  if (significand == 0) {
    significand = top_bit;
    exponent += 1;
  }
  return {significand, exponent, negative};
}

// Rounds significand + rest / 2^64 to an integer, to nearest with ties to even; `rest` holds the
// dropped bits with the first of them in its top bit.
constexpr Extended round_to_nearest_even(std::uint64_t significand, std::uint64_t rest,
                                         std::int32_t exponent, bool negative) {
  return round_up_by(significand, round_half_even_up(rest, top_bit, significand), exponent,
                     negative);
}

}  // namespace detail

constexpr Extended multiply(Extended a, Extended b) {
  // Both significands lie in [2^63, 2^64), so the product lies in [2^126, 2^128): its top bit is
  // bit 127 or bit 126, and a product below 2^127 moves up one place.
  const U128 product = multiply_64x64(a.significand, b.significand);
  const int below_top = 1 - static_cast<int>(product.hi >> 63);
  const std::uint64_t significand = (product.hi << below_top) | ((product.lo >> 63) & below_top);
  return detail::round_to_nearest_even(significand, product.lo << below_top,
                                       a.exponent + b.exponent + 1 - below_top,
                                       a.negative != b.negative);
}

constexpr Extended divide(Extended a, const ExtendedDivisor& b) {
  const std::uint64_t d = b.significand.value();
  const ScaledDividend dividend = scaled_dividend(a.significand, d);
  const QuotientRemainder qr = b.significand.divide(dividend.value);
  // The remainder against the rest of the divisor (d - r cannot overflow) says whether the
  // dropped part is above, at or below one half.
  const std::uint64_t rest_of_divisor = d - qr.remainder;
  return detail::round_up_by(
      qr.quotient, round_half_even_up(qr.remainder, rest_of_divisor, qr.quotient),
      a.exponent - b.exponent + 63 - dividend.shift, a.negative != b.negative);
}

// divide(a, hundred) for the one divisor tesk uses, without the general division: the hundred's
// significand is 25 * 2^59, so the quotient is a * 2^5 / 25 (or a * 2^4 / 25, to keep it within
// 64 bits), taken from a / 25 and a small remainder. Since 25 is odd, a quotient is never exactly
// half-way, and the remainder alone decides the rounding.
constexpr Extended divide_by_hundred(Extended a) {
  constexpr std::uint64_t hundred_significand = std::uint64_t{25} << 59;
  constexpr std::int32_t hundred_exponent = 6;
  const std::uint64_t not_below = a.significand >= hundred_significand ? 1 : 0;
  const auto scale = static_cast<unsigned>(5 - not_below);
  const std::uint64_t whole = a.significand / 25;
  const std::uint64_t scaled_rest = (a.significand % 25) << scale;  // below 25 * 2^5
  const std::uint64_t quotient = (whole << scale) + scaled_rest / 25;
  const std::uint64_t up = scaled_rest % 25 > 12 ? 1 : 0;
  return detail::round_up_by(
      quotient, up, a.exponent - hundred_exponent - 1 + static_cast<std::int32_t>(not_below),
      a.negative);
}

constexpr std::uint32_t round_to_binary32(Extended value) {
  return with_sign<Binary32>(conv::round_to_binary32(value.significand, value.exponent, false),
                             value.negative);
}

// Applies an operation on extended values to a binary32, the special values aside: zeros and
// infinities keep their kind and sign, and a NaN comes back quiet, as the x87 unit returns them.
template <class Operation>
float in_extended_format(float x, Operation operation) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t field = Binary32::field(bits);
  if (field - 1 < Binary32::max_field - 1) {
    // Normal (field 1 to 254), by far the most common: no special value to look for.
    const Extended value{
        std::uint64_t{(bits & Binary32::fraction_mask) | Binary32::hidden_bit} << 40,
        static_cast<std::int32_t>(field) - Binary32::bias, (bits & Binary32::sign_bit) != 0};
    return std::bit_cast<float>(round_to_binary32(operation(value)));
  }
  if ((bits & Binary32::magnitude_mask) == 0) return x;
  if (field == Binary32::max_field) {
    return (bits & Binary32::fraction_mask) == 0 ? x
                                                 : std::bit_cast<float>(bits | Binary32::quiet_bit);
  }
  return std::bit_cast<float>(round_to_binary32(operation(extended_from_binary32(bits))));
}

}  // namespace conv::x87
