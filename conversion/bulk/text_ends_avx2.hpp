// The bulk path's first stage with AVX2: the same text ends as find_text_ends (text_ends.hpp),
// with the separators of 64 bytes found by two 32-byte compares, and the positions by the
// population count and bit instructions.
//
// Promise: the same ends as find_text_ends. Only in a build where CONV_BULK_AVX2 is set, run only
// where can_run(BulkInstructions::avx2). A template, so that each capacity has its own, built for
// AVX2 with all it calls compiled in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/bulk/instructions.hpp"
#include "conversion/bulk/text_ends.hpp"

#if CONV_BULK_AVX2
#include <immintrin.h>

namespace conv {

// Bit i set when p[i] is 0x20 or below, for the 64 bytes from p: as separator_mask.
CONV_AVX2_TARGET inline std::uint64_t separator_mask_avx2(const char* p) {
  const __m256i blank = _mm256_set1_epi8(0x20);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const auto low_bits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(low, blank), blank)));
  const auto high_bits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(high, blank), blank)));
  return std::uint64_t{high_bits} << 32 | low_bits;
}

template <std::size_t capacity>
CONV_AVX2_TARGET void find_text_ends_avx2(const char* begin, const char* end,
                                          TextEnds<capacity>& ends) {
  find_text_ends(begin, end, ends,
                 [](const char* p) CONV_AVX2_TARGET { return separator_mask_avx2(p); });
}

}  // namespace conv

#endif
