// A binary32 times a fixed factor, rounded to binary32, by one hardware binary64 product: the
// quick way to the converters' two-step answers where double arithmetic is exact binary64
// (hardware_binary64.hpp), for all but a vanishing few inputs.
//
// Let F be the exact factor (2.54 / 100 or 100 / 2.54, with 2.54 the binary64 the arithmetic
// starts from), f the binary64 nearest to it, and y the two-step result before its last
// rounding: |y - xF| < 2^-63 * xF (two roundings to 64 bits). With |f - F| <= 2^-53 * F and the
// product rounded once, p = RN(x * f) lies within (2^-52 + 2^-63) * xF of xF, so p and y are
// less than three units of p's last bit apart (xF < 2^(e + 1) for p in [2^e, 2^(e + 1))).
// Rounding to binary32 keeps 24 of p's 53 bits; if the 29 dropped bits are further than that
// from one half, no binary32 rounding boundary lies between p and y, and both round alike. The
// lowest normal binade and the subnormals share one spacing, so the bound holds down to 2^-126;
// below that, and for zeros, infinities, NaNs and results from 2^128 on, the caller takes the two
// steps.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "conversion/numeric/ieee_formats.hpp"

namespace conv::x87 {

// The test on the product's bits, which the bulk path's vector one products make too: declined
// where dropped - (half - margin) <= 2 * margin or field - lowest_field >= binades, both unsigned.
struct OneProductTest {
  static constexpr std::uint64_t dropped_mask = (std::uint64_t{1} << 29) - 1;
  static constexpr std::uint64_t half = std::uint64_t{1} << 28;
  // Three units would do (see above); sixteen leave room to spare.
  static constexpr std::uint64_t margin = 16;
  // The binary64 exponent field of 2^-126 and the number of binades from there to 2^128.
  static constexpr std::uint64_t lowest_field = Binary64::bias + Binary32::min_exponent;
  static constexpr std::uint64_t binades = Binary32::max_exponent - Binary32::min_exponent + 1;
};

inline std::optional<float> one_product_in_binary64(float x, double factor) {
  using Test = OneProductTest;
  const double product = static_cast<double>(x) * factor;
  const auto bits = std::bit_cast<std::uint64_t>(product);
  const std::uint64_t dropped = bits & Test::dropped_mask;
  const std::uint64_t field = Binary64::field(bits);
  if (dropped - (Test::half - Test::margin) <= 2 * Test::margin ||
      field - Test::lowest_field >= Test::binades) {
    return std::nullopt;
  }
  return static_cast<float>(product);
}

}  // namespace conv::x87
