// The binary64 nearest to w * 10^q for any w < 2^64 and any q, by one product of w with the
// leading 128 bits of 5^q (Eisel and Lemire's method, "Number parsing at a gigabyte per second",
// 2021), or nothing in the rare cases where that product cannot tell which way to round.
//
// Promise: when it answers, the answer is the nearest binary64 (ties to even); it declines only
// near a rounding boundary and for results below the normal range, where the exact conversion
// must decide.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/numeric/wide_int.hpp"
#include "conversion/reading/powers_of_five.hpp"

namespace conv {

// Why one product decides. With w' = w * 2^z its top bit set (z its leading zeros) and
// 5^q = (T + d) * 2^f (T the tabled 128 bits, 0 <= d < 1, f = power_of_five_exponent(q)):
//   w * 10^q = V * 2^(f + q - z),  V = w' * (T + d) = P + e,  P = w' * T,  0 <= e < w' < 2^64.
// P is a 192-bit integer in [2^190, 2^192), computed exactly as words (p2, p1, p0). V is unknown
// but lies in [P, P + 2^64): it differs from P only by a carry out of p0 into p1.
// The binary64 keeps the 53 bits from P's top bit (bit 191 or 190) down: `shift` = 11 or 10 bits
// of p2 go, and below them p1 and p0. Rounding compares the dropped part D = (low bits of p2, p1,
// p0) with the half H = (half, 0, 0). V's dropped part is D + e; it can lie on the other side of
// H than D, or on H, only if D < H <= D + e, or D = H: that needs (low, p1) = (half - 1, all ones)
// or (half, 0). Elsewhere V rounds as P does, and since no tie is possible there, with p1 != 0
// standing for "something below". (When D + e carries past the kept bits, D was above H and both
// round up to the same value; when P's top bit is 190 and V's 191, the same.)
//
// The second product is skipped where the first decides (`when_needed`, below), or always taken
// (`always`), which spares a branch the data decide: 19-digit texts of binary64 values, as numpy
// writes them, lie so close to the value that the first product's dropped bits are all ones about
// half the time. Both give the same answers.
enum class SecondProduct { when_needed, always };

// The exponent of w * 10^q's binade, 2^exponent <= w * 10^q < 2^(exponent + 1), when the product
// of w' and T has its top bit at bit 190 + top of its 192 bits (126 + top of its leading 128).
constexpr int decimal_product_exponent(int q, int z, int top) {
  return 190 + top + power_of_five_exponent(q) + q - z;
}

template <SecondProduct second = SecondProduct::when_needed>
inline std::optional<std::uint64_t> decimal_product_to_binary64(std::uint64_t w, int q) {
  if (w == 0 || q < min_tabled_power_of_five) return 0;  // w * 10^-343 < 2^64 * 10^-343: to +0
  if (q > max_tabled_power_of_five) return Binary64::infinity;
  const int z = std::countl_zero(w);
  const std::uint64_t normalized = w << z;
  const U128& t = power_of_five_128(q);
  const U128 upper = multiply_64x64(normalized, t.hi);
  const auto exponent_for = [&](int top) { return decimal_product_exponent(q, z, top); };
  const auto finish = [&](std::uint64_t p2, bool below, int top, int shift) -> std::uint64_t {
    const int exponent = exponent_for(top);
    if (exponent > Binary64::max_exponent) return Binary64::infinity;
    // A carry to 2^53 raises the exponent by itself, and past the largest finite gives infinity.
    return pack<Binary64>(exponent, shift_right_rounded(p2, shift, below));
  };
  if constexpr (second == SecondProduct::when_needed) {
    // p2 is upper.hi or one more (a carry out of the middle words). Unless upper.hi's dropped
    // bits are half - 1, half or all ones, both round alike, to the same kept bits, and neither
    // is declined: the second product is not needed.
    const int top = static_cast<int>(upper.hi >> 63);
    const int shift = 10 + top;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const std::uint64_t low = upper.hi & ((half << 1) - 1);
    if (low != half - 1 && low != half && low != (half << 1) - 1) {
      if (exponent_for(top) < Binary64::min_exponent) return std::nullopt;
      return finish(upper.hi, true, top, shift);
    }
  }
  const U128 lower = multiply_64x64(normalized, t.lo);
  const U128 middle = add(U128{0, upper.lo}, U128{0, lower.hi});
  const std::uint64_t p2 = upper.hi + middle.hi;
  const std::uint64_t p1 = middle.lo;
  const int top = static_cast<int>(p2 >> 63);
  const int shift = 10 + top;
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const std::uint64_t low = p2 & ((half << 1) - 1);
  if ((low == half && p1 == 0) || (low == half - 1 && p1 == ~std::uint64_t{0})) return std::nullopt;
  if (exponent_for(top) < Binary64::min_exponent) return std::nullopt;
  return finish(p2, p1 != 0, top, shift);
}

// The binary64 that every number in [w, w + 1) * 10^q rounds to, for 0 < w < 2^64 (a text cut
// after its first digits, w those digits); nothing when they may not all round alike, and below
// the normal range.
//
// Why one product of w with T's top word H = t.hi decides for all of them. With w', z, T, d and f
// as above, each such number is X * 2^(f + q - z) with X in [w' * T, (w' + 2^z) * (T + d)). Since
// T >= H * 2^64 and T + d < (H + 1) * 2^64, in units of 2^64 X lies in [L, U) with L = w' * H
// and U = (w' + 2^z) * (H + 1) = L + w' + 2^z + 2^z * H. As w < 2^(64 - z), w' + 2^z <= 2^64,
// so U <= 2^128 and U - 1 = L + (w' | (2^z - 1)) + 2^z * H (w' has z low zero bits) fits 128
// bits. L lies in [2^126, 2^128). When U - 1 has L's top bit, all of [L, U) lies in one binade,
// whose midpoints between binary64 values are multiples of 2^(73 + top): integers here, so one
// lies in [L, U) exactly when one lies in [L, U - 1]. Rounding to nearest only steps at a
// midpoint, so there is none there exactly when neither end is one and both round to the same
// bits; then every X rounds to them, with no tie to break.
inline std::optional<std::uint64_t> decimal_interval_to_binary64(std::uint64_t w, int q) {
  // (w + 1) * 10^q <= 2^64 * 10^-343 < 2^-1075: to +0.
  if (q < min_tabled_power_of_five) return 0;
  if (q > max_tabled_power_of_five) return Binary64::infinity;
  const int z = std::countl_zero(w);
  const std::uint64_t normalized = w << z;
  const std::uint64_t h = power_of_five_128(q).hi;
  const U128 low_end = multiply_64x64(normalized, h);
  const U128 scaled_h = z == 0 ? U128{0, h} : U128{h >> (64 - z), h << z};
  const U128 high_end =
      add(add(low_end, U128{0, normalized | ((std::uint64_t{1} << z) - 1)}), scaled_h);
  const int top = static_cast<int>(low_end.hi >> 63);
  if (static_cast<int>(high_end.hi >> 63) != top) return std::nullopt;
  const int shift = 10 + top;
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const std::uint64_t dropped = (half << 1) - 1;
  const auto is_midpoint = [&](U128 x) { return (x.hi & dropped) == half && x.lo == 0; };
  if (is_midpoint(low_end) || is_midpoint(high_end)) return std::nullopt;
  const std::uint64_t kept = shift_right_rounded(low_end.hi, shift, low_end.lo != 0);
  if (kept != shift_right_rounded(high_end.hi, shift, high_end.lo != 0)) return std::nullopt;
  const int exponent = decimal_product_exponent(q, z, top);
  if (exponent < Binary64::min_exponent) return std::nullopt;
  if (exponent > Binary64::max_exponent) return Binary64::infinity;
  return pack<Binary64>(exponent, kept);
}

}  // namespace conv
