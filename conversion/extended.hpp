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

// A finite, non-zero binary64 (given by its bit pattern) as an extended value, exactly.
constexpr Extended extended_from_binary64(std::uint64_t bits) {
  constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
  const std::uint64_t fraction = bits & fraction_mask;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const bool negative = (bits >> 63) != 0;
  if (biased == 0) {  // subnormal: fraction * 2^-1074
    const int shift = std::countl_zero(fraction);
    return {fraction << shift, -1074 + 63 - shift, negative};
  }
  return {(fraction | (std::uint64_t{1} << 52)) << 11, biased - 1023, negative};
}

constexpr ExtendedDivisor divisor_from_binary64(std::uint64_t bits) {
  const Extended value = extended_from_binary64(bits);
  return {Divisor64(value.significand), value.exponent, value.negative};
}

Extended multiply(Extended a, Extended b);
Extended divide(Extended a, const ExtendedDivisor& b);

// A finite, non-zero binary32 as an extended value, exactly.
Extended extended_from_binary32(std::uint32_t bits);

// The nearest binary32 (ties to even), through the subnormals to zero and past the largest finite
// value to infinity, as a bit pattern.
std::uint32_t round_to_binary32(Extended value);

// Applies an operation on extended values to a binary32, the special values aside: zeros and
// infinities keep their kind and sign, and a NaN comes back quiet, as the x87 unit returns them.
template <class Operation>
float apply_extended(float x, Operation operation) {
  constexpr std::uint32_t exponent_mask = 0x7F800000;
  constexpr std::uint32_t magnitude_mask = 0x7FFFFFFF;
  constexpr std::uint32_t quiet_bit = 0x00400000;
  const auto bits = std::bit_cast<std::uint32_t>(x);
  if ((bits & magnitude_mask) == 0) return x;
  if ((bits & exponent_mask) == exponent_mask) {
    return (bits & magnitude_mask) == exponent_mask ? x : std::bit_cast<float>(bits | quiet_bit);
  }
  return std::bit_cast<float>(round_to_binary32(operation(extended_from_binary32(bits))));
}

}  // namespace conv
