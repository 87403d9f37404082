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
#include <optional>

#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/numeric/wide_int.hpp"
#include "conversion/x87/extended.hpp"

namespace conv::x87 {

// The answer's bit pattern, or nothing where the two steps must decide.
constexpr std::optional<std::uint32_t> one_product_in_integers(std::uint32_t bits,
                                                               Extended factor) {
  if (!is_normal<Binary32>(bits)) return std::nullopt;  // zero, subnormal, infinity or NaN
  const Extended x = extended_from_normal_binary32(bits);
  const NormalizedProduct product = normalized_product(x.significand, factor.significand);
  const int top_bit_exponent = x.top_bit_exponent + factor.top_bit_exponent + product.carry;

  constexpr std::uint64_t dropped_mask = (std::uint64_t{1} << 40) - 1;
  constexpr std::uint64_t half = std::uint64_t{1} << 39;
  // Four units would do (see above); sixteen leave room to spare.
  constexpr std::uint64_t margin = 16;
  const std::uint64_t dropped = product.high & dropped_mask;
  if (dropped - (half - margin) <= 2 * margin) return std::nullopt;
  if (top_bit_exponent < Binary32::min_exponent || top_bit_exponent > Binary32::max_exponent) {
    return std::nullopt;
  }
  const std::uint64_t kept = product.high >> 40;
  return with_sign<Binary32>(
      pack<Binary32>(top_bit_exponent, kept + round_half_even_up(dropped, half, kept)), x.negative);
}

}  // namespace conv::x87
