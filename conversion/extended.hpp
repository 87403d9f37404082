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

#include "conversion/wide_int.hpp"

namespace conv {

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

// A finite, non-zero IEEE value with the given field widths, given by its bit pattern, as an
// extended value, exactly: its significand, subnormal or not, fits 64 bits.
template <int fraction_bits, int exponent_bits>
constexpr Extended extended_from_ieee(std::uint64_t bits) {
  constexpr int bias = (1 << (exponent_bits - 1)) - 1;
  constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
  const std::uint64_t fraction = bits & fraction_mask;
  const int biased = static_cast<int>((bits >> fraction_bits) & ((1u << exponent_bits) - 1));
  const bool negative = ((bits >> (fraction_bits + exponent_bits)) & 1) != 0;
  if (biased == 0) {  // subnormal: fraction * 2^(1 - bias - fraction_bits)
    const int shift = std::countl_zero(fraction);
    return {fraction << shift, 1 - bias - fraction_bits + 63 - shift, negative};
  }
  return {(fraction | (std::uint64_t{1} << fraction_bits)) << (63 - fraction_bits), biased - bias,
          negative};
}

constexpr Extended extended_from_binary64(std::uint64_t bits) {
  return extended_from_ieee<52, 11>(bits);
}

constexpr Extended extended_from_binary32(std::uint32_t bits) {
  return extended_from_ieee<23, 8>(bits);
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
// dropped bits with the first of them in its top bit. The decision is bitwise rather than
// short-circuit logic: it depends on the data and would only be mispredicted as a branch.
constexpr Extended round_to_nearest_even(std::uint64_t significand, std::uint64_t rest,
                                         std::int32_t exponent, bool negative) {
  const std::uint64_t up = static_cast<std::uint64_t>(rest > top_bit) |
                           (static_cast<std::uint64_t>(rest == top_bit) & significand & 1);
  return round_up_by(significand, up, exponent, negative);
}

}  // namespace detail

constexpr Extended multiply(Extended a, Extended b) {
  // Both significands lie in [2^63, 2^64), so the product lies in [2^126, 2^128): its top bit is
  // bit 127 or bit 126, and a product below 2^127 moves up one place.
  const U128 product = multiply_64x64(a.significand, b.significand);
  const int low = 1 - static_cast<int>(product.hi >> 63);
  const std::uint64_t significand = (product.hi << low) | ((product.lo >> 63) & low);
  return detail::round_to_nearest_even(significand, product.lo << low,
                                       a.exponent + b.exponent + 1 - low, a.negative != b.negative);
}

constexpr Extended divide(Extended a, const ExtendedDivisor& b) {
  const std::uint64_t d = b.significand.value();
  // The dividend is scaled by 2^64, or by 2^63 when a >= d, so that the quotient lands in
  // [2^63, 2^64).
  const std::uint64_t at_least = a.significand >= d ? 1 : 0;
  const U128 dividend{a.significand >> at_least, (a.significand << 63) & (0 - at_least)};
  const QuotientRemainder qr = b.significand.divide(dividend);
  // The remainder against the rest of the divisor (d - r cannot overflow) says whether the
  // dropped part is above, at or below one half.
  const std::uint64_t other = d - qr.remainder;
  const std::uint64_t up = static_cast<std::uint64_t>(qr.remainder > other) |
                           (static_cast<std::uint64_t>(qr.remainder == other) & qr.quotient & 1);
  return detail::round_up_by(qr.quotient, up,
                             a.exponent - b.exponent - 1 + static_cast<std::int32_t>(at_least),
                             a.negative != b.negative);
}

inline std::uint32_t round_to_binary32(Extended value) {
  constexpr std::uint32_t infinity = 0x7F800000;
  constexpr std::int32_t min_normal_exponent = -126;
  const std::uint32_t sign = value.negative ? 0x80000000 : 0;
  if (value.exponent >= min_normal_exponent && value.exponent <= 127) {
    // The common case, a normal result: 40 bits are dropped. A carry out of the significand
    // raises the exponent by itself, and out of the largest binade gives exactly the infinity
    // pattern.
    const std::uint64_t kept = value.significand >> 40;
    const std::uint64_t rest = value.significand << 24;
    const std::uint64_t up = static_cast<std::uint64_t>(rest > detail::top_bit) |
                             (static_cast<std::uint64_t>(rest == detail::top_bit) & kept & 1);
    const auto biased_less_one = static_cast<std::uint32_t>(value.exponent + 126);
    return sign | ((biased_less_one << 23) + static_cast<std::uint32_t>(kept + up));
  }
  if (value.exponent > 127) return sign | infinity;
  // A normal result keeps 24 of the 64 bits; each step below 2^-126 keeps one bit fewer.
  const bool subnormal = value.exponent < min_normal_exponent;
  const std::int32_t dropped = 40 + (subnormal ? min_normal_exponent - value.exponent : 0);
  if (dropped > 64) return sign;  // below 2^-150: nearer to zero than to 2^-149
  const std::uint64_t kept = dropped == 64 ? 0 : value.significand >> dropped;
  const std::uint64_t rest =
      dropped == 64 ? value.significand : value.significand << (64 - dropped);
  const std::uint64_t rounded =
      detail::round_to_nearest_even(kept, rest, value.exponent, value.negative).significand;
  // The significand, its leading bit included, goes onto the biased exponent less one, so that a
  // carry out of the significand (or out of the subnormal range) raises the exponent by itself.
  const std::uint32_t biased_less_one =
      subnormal ? 0 : static_cast<std::uint32_t>(value.exponent + 126);
  const std::uint32_t magnitude = (biased_less_one << 23) + static_cast<std::uint32_t>(rounded);
  return sign | (magnitude >= infinity ? infinity : magnitude);
}

// Applies an operation on extended values to a binary32, the special values aside: zeros and
// infinities keep their kind and sign, and a NaN comes back quiet, as the x87 unit returns them.
template <class Operation>
float apply_extended(float x, Operation operation) {
  constexpr std::uint32_t exponent_mask = 0x7F800000;
  constexpr std::uint32_t magnitude_mask = 0x7FFFFFFF;
  constexpr std::uint32_t quiet_bit = 0x00400000;
  const auto bits = std::bit_cast<std::uint32_t>(x);
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  if (biased - 1 < 0xFE) {
    // Normal (biased exponent 1 to 254), by far the most common: no special value to look for.
    constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 23;
    const Extended value{((bits & 0x007FFFFF) | hidden_bit) << 40,
                         static_cast<std::int32_t>(biased) - 127, (bits >> 31) != 0};
    return std::bit_cast<float>(round_to_binary32(operation(value)));
  }
  if ((bits & magnitude_mask) == 0) return x;
  if ((bits & exponent_mask) == exponent_mask) {
    return (bits & magnitude_mask) == exponent_mask ? x : std::bit_cast<float>(bits | quiet_bit);
  }
  return std::bit_cast<float>(round_to_binary32(operation(extended_from_binary32(bits))));
}

}  // namespace conv
