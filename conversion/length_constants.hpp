// The two constants both conversions use, as the binary64 values the arithmetic starts from.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/extended.hpp"

namespace conv {

// 2.54 has no finite binary expansion; this is the binary64 nearest to it, whose exact value is
// 2.54000000000000003552713678800500929355621337890625.
inline constexpr std::uint64_t millimetres_per_inch_bits = 0x400451EB851EB852;

// 100 = 1.5625 * 2^6 is exact in binary64; mils per millimetre are 100 / 2.54.
inline constexpr std::uint64_t hundred_bits = 0x4059000000000000;

inline constexpr Extended millimetres_per_inch = extended_from_binary64(millimetres_per_inch_bits);
inline constexpr ExtendedDivisor millimetres_per_inch_divisor =
    divisor_from_binary64(millimetres_per_inch_bits);
inline constexpr Extended hundred = extended_from_binary64(hundred_bits);
inline constexpr ExtendedDivisor hundred_divisor = divisor_from_binary64(hundred_bits);

// The factors of the one-product conversions (scaled_binary32.hpp): 2.54 / 100 and 100 / 2.54,
// each rounded to 64 bits.
inline constexpr Extended millimetres_per_mil = divide(millimetres_per_inch, hundred_divisor);
inline constexpr Extended mils_per_millimetre = divide(hundred, millimetres_per_inch_divisor);

// The same factors as the binary64 nearest to each (binary64_product.hpp): one IEEE division of
// the two binary64 constants, done by the compiler.
inline constexpr double millimetres_per_mil_binary64 =
    std::bit_cast<double>(millimetres_per_inch_bits) / std::bit_cast<double>(hundred_bits);
inline constexpr double mils_per_millimetre_binary64 =
    std::bit_cast<double>(hundred_bits) / std::bit_cast<double>(millimetres_per_inch_bits);

// divide(a, hundred_divisor) for the one divisor tesk uses, without the general division: the
// hundred's significand is 25 * 2^59, so the quotient is a * 2^5 / 25 (or a * 2^4 / 25, to keep it
// within 64 bits), taken from a / 25 and a small remainder. Since 25 is odd, a quotient is never
// exactly half-way, and the remainder alone decides the rounding.
inline Extended divide_by_hundred(Extended a) {
  constexpr std::uint64_t hundred_significand = std::uint64_t{25} << 59;
  static_assert(hundred_divisor.significand.value() == hundred_significand);
  const std::uint64_t at_least = a.significand >= hundred_significand ? 1 : 0;
  const auto scale = static_cast<unsigned>(5 - at_least);
  const std::uint64_t whole = a.significand / 25;
  const std::uint64_t scaled_rest = (a.significand % 25) << scale;  // below 25 * 2^5
  const std::uint64_t quotient = (whole << scale) + scaled_rest / 25;
  const std::uint64_t up = scaled_rest % 25 > 12 ? 1 : 0;
  return detail::round_up_by(
      quotient, up, a.exponent - hundred_divisor.exponent - 1 + static_cast<std::int32_t>(at_least),
      a.negative);
}

}  // namespace conv
