// The masks of every lane, for the avx512 kind's stages: the forms of an operation under a mask
// with every lane selected, where the plain ones would start from an undefined register (and g++
// 12 warns that it may be used uninitialized).
#pragma once

#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

namespace conv::avx512 {

inline constexpr __mmask8 every_lane = 0xFF;          // eight 64-bit lanes
inline constexpr __mmask16 every_dword = 0xFFFF;      // sixteen 32-bit places
inline constexpr __mmask32 every_word = 0xFFFF'FFFF;  // thirty-two 16-bit words
inline constexpr __mmask64 every_byte = ~0ULL;        // sixty-four bytes

}  // namespace conv::avx512

#endif
