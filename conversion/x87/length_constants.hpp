// The two constants both conversions use, as the binary64 values the arithmetic starts from.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/x87/extended.hpp"

namespace conv::x87 {

// 2.54 has no finite binary expansion; this is the binary64 nearest to it, whose exact value is
// 2.54000000000000003552713678800500929355621337890625.
inline constexpr std::uint64_t conversion_factor_bits = 0x400451EB851EB852;

// 100 = 1.5625 * 2^6 is exact in binary64; mils per millimetre are 100 / 2.54.
inline constexpr std::uint64_t hundred_bits = 0x4059000000000000;

inline constexpr Extended conversion_factor = extended_from_binary64(conversion_factor_bits);
inline constexpr ExtendedDivisor conversion_factor_divisor =
    divisor_from_binary64(conversion_factor_bits);
inline constexpr Extended hundred = extended_from_binary64(hundred_bits);
inline constexpr ExtendedDivisor hundred_divisor = divisor_from_binary64(hundred_bits);

// The factors of the one-product conversions (one_product_in_integers.hpp): 2.54 / 100 and 100
// / 2.54, each rounded to 64 bits.
inline constexpr Extended millimetres_per_mil = divide(conversion_factor, hundred_divisor);
inline constexpr Extended mils_per_millimetre = divide(hundred, conversion_factor_divisor);

// The same factors as the binary64 nearest to each (one_product_in_binary64.hpp): one IEEE division
// of the two binary64 constants, done by the compiler.
inline constexpr double millimetres_per_mil_binary64 =
    std::bit_cast<double>(conversion_factor_bits) / std::bit_cast<double>(hundred_bits);
inline constexpr double mils_per_millimetre_binary64 =
    std::bit_cast<double>(hundred_bits) / std::bit_cast<double>(conversion_factor_bits);

}  // namespace conv::x87
