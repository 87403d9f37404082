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
  const std::uint32_t field = Binary32::field(bits);
  if (field - 1 >= Binary32::max_field - 1) return std::nullopt;  // zero, subnormal, inf or NaN
  const std::uint64_t significand =
      std::uint64_t{(bits & Binary32::fraction_mask) | Binary32::hidden_bit} << 40;
  // As in multiply(): the product lies in [2^126, 2^128), and one below 2^127 moves up a place.
  const U128 product = multiply_64x64(significand, factor.significand);
  const int below_top = 1 - static_cast<int>(product.hi >> 63);
  const std::uint64_t top = (product.hi << below_top) | ((product.lo >> 63) & below_top);
  const int exponent = static_cast<int>(field) - Binary32::bias + factor.exponent + 1 - below_top;

  constexpr std::uint64_t dropped_mask = (std::uint64_t{1} << 40) - 1;
  constexpr std::uint64_t half = std::uint64_t{1} << 39;
  // Four units would do (see above); sixteen leave room to spare.
  constexpr std::uint64_t margin = 16;
  const std::uint64_t dropped = top & dropped_mask;
  if (dropped - (half - margin) <= 2 * margin) return std::nullopt;
  if (exponent < Binary32::min_exponent || exponent > Binary32::max_exponent) return std::nullopt;
  const std::uint64_t kept = top >> 40;
  return (bits & Binary32::sign_bit) |
         pack<Binary32>(exponent, kept + round_half_even_up(dropped, half, kept));
}

}  // namespace conv::x87
