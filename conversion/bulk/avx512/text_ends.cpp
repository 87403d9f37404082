// The text ends with AVX-512: the separators of a window by one compare into a mask register, and
// the positions of the ends by one compress of the byte indexes 0 to 63 under that mask, widened
// sixteen at a time to 32-bit offsets.
#include "conversion/bulk/avx512/avx512.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include <bit>
#include <cstdint>

#include "conversion/bulk/text_ends.hpp"

namespace conv::avx512 {
namespace {

// Bit i set when p[i] is 0x20 or below, for the 64 bytes from p: as the baseline's separator_mask
// (text_ends.hpp).
CONV_AVX512_TARGET inline std::uint64_t separator_mask(const char* p) {
  return _cvtmask64_u64(_mm512_cmple_epu8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(0x20)));
}

// base + the position of each set bit, lowest first, as the baseline's put_bit_positions writes
// them: the positions packed into the low bytes by the compress, then sixteen a store (up to 15
// written past the last and not counted). `bits` has no two neighbouring bits set.
CONV_AVX512_TARGET inline std::size_t put_bit_positions(std::uint64_t bits, std::uint32_t base,
                                                        std::uint32_t* out) {
  const __m512i indexes = _mm512_set_epi8(
      63, 62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44, 43, 42, 41,
      40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18,
      17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m512i positions = _mm512_maskz_compress_epi8(_cvtu64_mask64(bits), indexes);
  const __m512i bases = _mm512_set1_epi32(static_cast<int>(base));
  const auto count = static_cast<std::size_t>(std::popcount(bits));
  // The positions' bytes 16c to 16c + 15 into the low bytes of sixteen 32-bit lanes, the rest of
  // each lane zero: one byte permutation for each sixteen.
  const __mmask64 low_bytes = _cvtu64_mask64(0x1111'1111'1111'1111);
  const auto put_sixteen = [&](int c) CONV_AVX512_TARGET {
    const __m512i spread =
        _mm512_add_epi32(_mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
                         _mm512_set1_epi32(16 * c));
    const __m512i sixteen = _mm512_maskz_permutexvar_epi8(low_bytes, spread, positions);
    _mm512_storeu_si512(out + 16 * c, _mm512_add_epi32(sixteen, bases));
  };
  put_sixteen(0);
  // An end follows a byte that is not a separator, so no two are next to each other: at most 32
  // in 64 bytes, and more than sixteen only where texts are of one to three bytes.
  if (count > 16) put_sixteen(1);
  return count;
}

}  // namespace

CONV_AVX512_TARGET void find_text_ends(const char* begin, const char* end, TextEnds& ends) {
  conv::find_text_ends(
      begin, end, ends, [](const char* p) CONV_AVX512_TARGET { return separator_mask(p); },
      [](std::uint64_t bits, std::uint32_t base, std::uint32_t* out)
          CONV_AVX512_TARGET { return put_bit_positions(bits, base, out); });
}

}  // namespace conv::avx512

#endif
