// A binary32 times a fixed factor, rounded to binary32, in one product: the quick way to the
// answers of the converters' two-step extended arithmetic, for all but a vanishing few inputs.
//
// Let y be the two-step result before its last rounding (a product and a quotient, each rounded
// to 64 bits) and z the exact value it stands for: |y - z| < 2^-63 * z. With the factor held to
// 64 bits (relative error 2^-64 at most) and the product's top 64 bits truncated, the value a
// formed here is off from z by at most 2^-64 * z plus one unit of its last bit; so a and y lie
// within four units of a's last bit of each other. Rounding to binary32 keeps the top 24 of the
// 64 bits; if the 40 dropped bits are further than that from one half, no rounding boundary lies
// between a and y, and both round alike. Otherwise (and for zeros, subnormals, infinities, NaNs
// and results outside the normal range) the caller takes the two steps.
#pragma once

#include <cstdint>

#include "conversion/extended.hpp"
#include "conversion/wide_int.hpp"

namespace conv {

struct ScaledBinary32 {
  bool certain;  // false: the two-step arithmetic must decide
  std::uint32_t bits;
};

constexpr ScaledBinary32 scale_binary32(std::uint32_t bits, Extended factor) {
  const std::uint32_t biased = (bits >> 23) & 0xFF;
  if (biased - 1 >= 0xFE) return {false, 0};  // zero, subnormal, infinity or NaN
  constexpr std::uint64_t hidden_bit = std::uint64_t{1} << 23;
  const std::uint64_t significand = ((bits & 0x007FFFFF) | hidden_bit) << 40;
  // As in multiply(): the product lies in [2^126, 2^128), and one below 2^127 moves up a place.
  const U128 product = multiply_64x64(significand, factor.significand);
  const int low = 1 - static_cast<int>(product.hi >> 63);
  const std::uint64_t top = (product.hi << low) | ((product.lo >> 63) & low);
  const int exponent = static_cast<int>(biased) - 127 + factor.exponent + 1 - low;

  constexpr std::uint64_t dropped_mask = (std::uint64_t{1} << 40) - 1;
  constexpr std::uint64_t half = std::uint64_t{1} << 39;
  // Four units would do (see above); sixteen leave room to spare.
  constexpr std::uint64_t margin = 16;
  const std::uint64_t dropped = top & dropped_mask;
  if (dropped - (half - margin) <= 2 * margin) return {false, 0};
  if (exponent < -126 || exponent > 127) return {false, 0};
  // As in round_to_binary32(): the significand goes onto the biased exponent less one, so a carry
  // raises the exponent by itself (out of the largest binade, to exactly the infinity pattern).
  const std::uint64_t up = dropped > half ? 1 : 0;
  const auto biased_less_one = static_cast<std::uint32_t>(exponent + 126);
  return {true, (bits & 0x80000000) |
                    ((biased_less_one << 23) + static_cast<std::uint32_t>((top >> 40) + up))};
}

}  // namespace conv
