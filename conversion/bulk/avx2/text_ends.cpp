// The text ends with AVX2: the separators of a window by two 32-byte compares, the positions by
// the population count and the bit instructions (put_bit_positions, compiled in here).
#include "conversion/bulk/avx2/avx2.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include <cstdint>

#include "conversion/bulk/text_ends.hpp"

namespace conv::avx2 {
namespace {

// Bit i set when p[i] is 0x20 or below, for the 64 bytes from p: as the baseline's separator_mask
// (text_ends.hpp).
CONV_AVX2_TARGET inline std::uint64_t separator_mask(const char* p) {
  const __m256i blank = _mm256_set1_epi8(0x20);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
  const auto low_bits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(low, blank), blank)));
  const auto high_bits = static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(high, blank), blank)));
  return std::uint64_t{high_bits} << 32 | low_bits;
}

}  // namespace

CONV_AVX2_TARGET void find_text_ends(const char* begin, const char* end, TextEnds& ends) {
  conv::find_text_ends(begin, end, ends,
                       [](const char* p) CONV_AVX2_TARGET { return separator_mask(p); });
}

}  // namespace conv::avx2

#endif
