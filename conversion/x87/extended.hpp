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

// A finite, non-zero value: significand * 2^(top_bit_exponent - 63), the significand's top bit
// set, so that the value lies in [2^top_bit_exponent, 2^(top_bit_exponent + 1)).
struct Extended {
  std::uint64_t significand;
  std::int32_t top_bit_exponent;
  bool negative;
};

// A divisor held with the reciprocal of its significand, ready for repeated division.
struct ExtendedDivisor {
  Divisor64 significand;
  std::int32_t top_bit_exponent;
  bool negative;
};

// A finite, non-zero IEEE value of the given format, given by its bit pattern, as an extended
// value (exactly, as normalize says).
template <class Format>
constexpr Extended extended_from_ieee(typename Format::Bits bits) {
  const Unpacked<Format> parts = unpack<Format>(bits);
  const LeadingBits x = normalize(parts);
  return {x.significand, x.top_bit_exponent(), parts.negative};
}

constexpr Extended extended_from_binary64(std::uint64_t bits) {
  return extended_from_ieee<Binary64>(bits);
}

constexpr Extended extended_from_binary32(std::uint32_t bits) {
  return extended_from_ieee<Binary32>(bits);
}

// The same for a normal binary32 (is_normal), whose significand's top bit is the hidden bit: by a
// fixed shift.
constexpr Extended extended_from_normal_binary32(std::uint32_t bits) {
  const Unpacked<Binary32> parts = unpack<Binary32>(bits);
  return {std::uint64_t{parts.significand} << (63 - Binary32::fraction_bits),
          parts.lowest_bit_exponent + Binary32::fraction_bits, parts.negative};
}

constexpr ExtendedDivisor divisor_from_binary64(std::uint64_t bits) {
  const Extended value = extended_from_binary64(bits);
  return {Divisor64(value.significand), value.top_bit_exponent, value.negative};
}

namespace detail {

inline constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// Adds the rounding increment `up` (0 or 1); a carry out of the top bit turns the significand
// back into 2^63 and raises the exponent.
constexpr Extended round_up_by(std::uint64_t significand, std::uint64_t up,
                               std::int32_t top_bit_exponent, bool negative) {
  significand += up;
  if (significand == 0) {
    significand = top_bit;
    top_bit_exponent += 1;
  }
  return {significand, top_bit_exponent, negative};
}

}  // namespace detail

constexpr Extended multiply(Extended a, Extended b) {
  const NormalizedProduct product = normalized_product(a.significand, b.significand);
  // `low` holds the dropped bits with the first of them in its top bit.
  return detail::round_up_by(
      product.high, round_half_even_up(product.low, detail::top_bit, product.high),
      a.top_bit_exponent + b.top_bit_exponent + product.carry, a.negative != b.negative);
}

constexpr Extended divide(Extended a, const ExtendedDivisor& b) {
  const std::uint64_t d = b.significand.value();
  // The quotient's top bit is its bit 63, of a dividend scaled by 2^shift.
  const ScaledDividend dividend = scaled_dividend(a.significand, d);
  const QuotientRemainder qr = b.significand.divide(dividend.value);
  // The remainder against the rest of the divisor (d - r cannot overflow) says whether the
  // dropped part is above, at or below one half.
  const std::uint64_t rest_of_divisor = d - qr.remainder;
  return detail::round_up_by(
      qr.quotient, round_half_even_up(qr.remainder, rest_of_divisor, qr.quotient),
      a.top_bit_exponent - b.top_bit_exponent + 63 - dividend.shift, a.negative != b.negative);
}

constexpr std::uint32_t round_to_binary32(Extended value) {
  return with_sign<Binary32>(
      conv::round_to_binary32(value.significand, value.top_bit_exponent, false), value.negative);
}

// Applies an operation on extended values to a binary32, the special values aside: zeros and
// infinities keep their kind and sign, and a NaN comes back quiet, as the x87 unit returns them.
template <class Operation>
float in_extended_format(float x, Operation operation) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  if (is_normal<Binary32>(bits)) {
    // By far the most common: no special value to look for.
    return std::bit_cast<float>(round_to_binary32(operation(extended_from_normal_binary32(bits))));
  }
  if ((bits & Binary32::magnitude_mask) == 0) return x;
  if (Binary32::field(bits) == Binary32::max_field) {
    return (bits & Binary32::fraction_mask) == 0 ? x
                                                 : std::bit_cast<float>(bits | Binary32::quiet_bit);
  }
  return std::bit_cast<float>(round_to_binary32(operation(extended_from_binary32(bits))));
}

}  // namespace conv::x87
