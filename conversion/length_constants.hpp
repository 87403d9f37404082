// The two constants both conversions use, as the binary64 values the arithmetic starts from.
#pragma once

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

}  // namespace conv
