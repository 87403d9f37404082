// Four answers a step. For |a| < 2^23 the answer text is the millionths M = round(|a| * 10^6),
// ties to even, written with its last six digits after the point and at least one before it. As
// in answer_text.hpp, |a| * 10^6 is exact in binary64 (24 significant bits times 15625 * 2^6 need
// at most 38) and adding 2^52 rounds it to an integer, ties to even, as M + 2^52; taking the 2^52
// off again is exact. M < 2^43 is then split as M = H * 10^8 + L:
//
// - H = floor(M / 10^8) by a binary64 division and a rounding down. M / 10^8 = H + f with
//   f <= 1 - 10^-8, and the quotient is below 2^17, where a rounding moves it by at most 2^-36:
//   never up to H + 1, and never below H, which is a double itself.
// - L = M - H * 10^8 exactly: H * 10^8 <= M < 2^43 is exact, and so is the difference.
//
// H < 10^5 and L < 10^8 each give eight digits in a 64-bit lane (eight_digits below); side by
// side they are M's digits with three leading zeros, in sixteen bytes. One byte shuffle, chosen by
// the count of leading zeros in the integer part and by the sign, puts the sign, the integer
// digits, the point, the six decimals and the line end in place. Answers of 2^23 and more, the
// infinities and NaN take the answer text's own fallback.
#include "conversion/bulk/answer_lines_avx2.hpp"

#if CONV_BULK_AVX2

#include <immintrin.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace conv {
namespace {

// v < 10^8 in each 64-bit lane as its eight digits, one a byte, the first lowest. Each split is a
// multiply-shift that divides exactly in its range:
// - v / 10^4 = (v * 109951163) >> 40: 109951163 = 2^40 / 10^4 + 0.2224, whose excess adds less
//   than 10^8 * 0.2224 / 2^40 < 2.1e-5 to a quotient whose fraction is at most 0.9999;
// - x / 100 = (x * 5243) >> 19 for x < 10^4: the excess 0.12 adds less than 0.0023 to a fraction
//   of at most 0.99;
// - y / 10 = (y * 6554) >> 16 for y < 100: the excess 0.4 adds less than 0.0007 to a fraction of
//   at most 0.9.
CONV_AVX2_TARGET inline __m256i eight_digits(__m256i v) {
  // The multipliers by 100 and by 10 kept as multiplications: seen as constants, they would be
  // turned into shift-and-add sequences, which crowd the vector shift units.
  __m256i hundred = _mm256_set1_epi16(100);
  __m256i ten = _mm256_set1_epi16(10);
  __asm__("" : "+x"(hundred), "+x"(ten));
  const __m256i high = _mm256_srli_epi64(_mm256_mul_epu32(v, _mm256_set1_epi64x(109951163)), 40);
  const __m256i low = _mm256_sub_epi64(v, _mm256_mul_epu32(high, _mm256_set1_epi64x(10000)));
  // Four digits in each 32-bit half (in its low 16 bits), the higher four first.
  const __m256i fours = _mm256_or_si256(high, _mm256_slli_epi64(low, 32));
  const __m256i hundreds = _mm256_srli_epi16(_mm256_mulhi_epu16(fours, _mm256_set1_epi32(5243)), 3);
  const __m256i pairs = _mm256_or_si256(
      hundreds,
      _mm256_slli_epi32(_mm256_sub_epi16(fours, _mm256_mullo_epi16(hundreds, hundred)), 16));
  const __m256i tens = _mm256_mulhi_epu16(pairs, _mm256_set1_epi16(6554));
  return _mm256_or_si256(
      tens, _mm256_slli_epi16(_mm256_sub_epi16(pairs, _mm256_mullo_epi16(tens, ten)), 8));
}

// The sixteen bytes of one answer: M's digits in bytes 3 to 15 (bytes 0 to 2 are zero digits),
// made ASCII, with the point, the line end and the minus sign in bytes 0, 1 and 2 for the shuffle.
constexpr std::array<char, 16> byte_bases = {'.', '\n', '-', '0', '0', '0', '0', '0',
                                             '0', '0',  '0', '0', '0', '0', '0', '0'};

// A line's shuffle and the length of its text, side by side, so that one index finds both.
struct LineShuffle {
  std::array<char, 16> shuffle;
  std::uint64_t length;
  std::uint64_t unused;  // a power of two in size, so that the index is a shift
};
static_assert(sizeof(LineShuffle) == 32);

// Shuffles by [negative][leading zeros]: the sign (byte 2) when negative, the integer digits from
// byte 3 + leading zeros to byte 9, the point (byte 0), the decimals (bytes 10 to 15), the line
// end (byte 1); the rest zero. The text is 15 + negative - leading zeros bytes long.
constexpr int max_leading_zeros = 6;
constexpr auto line_shuffles = [] {
  // Eight a sign, so that the index is negative * 8 + zeros.
  std::array<std::array<LineShuffle, 8>, 2> shuffles{};
  for (int negative = 0; negative < 2; ++negative) {
    for (int zeros = 0; zeros <= max_leading_zeros; ++zeros) {
      auto& line = shuffles[static_cast<std::size_t>(negative)][static_cast<std::size_t>(zeros)];
      line.length = static_cast<std::uint64_t>(15 + negative - zeros);
      auto& shuffle = line.shuffle;
      std::size_t at = 0;
      if (negative != 0) shuffle[at++] = 2;
      for (int byte = 3 + zeros; byte <= 9; ++byte) shuffle[at++] = static_cast<char>(byte);
      shuffle[at++] = 0;
      for (int byte = 10; byte <= 15; ++byte) shuffle[at++] = static_cast<char>(byte);
      shuffle[at++] = 1;
      while (at < 16) shuffle[at++] = static_cast<char>(0x80);
    }
  }
  return shuffles;
}();

struct Block {
  __m256i first;
  __m128i rest;
  std::size_t length;
};

CONV_AVX2_TARGET inline char* put_prompt_and_lead(const Block& block, char* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), block.first);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), block.rest);
  return out + block.length;
}

// One answer line below 2^23 from its sixteen digit bytes and the place of its LineShuffle in
// line_shuffles (in bytes).
CONV_AVX2_TARGET inline char* put_line(__m128i digits, std::uint64_t shuffle_offset,
                                       const Block& block, char* out) {
  char* const text = put_prompt_and_lead(block, out);
  const auto& line = *reinterpret_cast<const LineShuffle*>(
      reinterpret_cast<const char*>(line_shuffles.data()) + shuffle_offset);
  const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.shuffle.data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(text), _mm_shuffle_epi8(digits, shuffle));
  return text + line.length;
}

CONV_AVX2_TARGET inline char* put_fallback_line(float answer, const Block& block, char* out) {
  char* const text = put_prompt_and_lead(block, out);
  char* const end = text + write_answer_text_fallback(answer, text);
  *end = '\n';
  return end + 1;
}

// The lines of up to four answers. With `plain`, the caller knows that there are four lines and
// that none is the fallback's, so that the lines are placed without a test each.
template <bool plain>
CONV_AVX2_TARGET inline char* put_four_lines(const float* four, unsigned lines, const Block& block,
                                             char* out) {
  const __m128 answers = _mm_loadu_ps(four);
  const __m128 magnitudes = _mm_andnot_ps(_mm_set1_ps(-0.0f), answers);
  // 2^23 and more, or NaN (unordered): the fallback's.
  const auto fallback = static_cast<unsigned>(
      _mm_movemask_ps(_mm_cmp_ps(magnitudes, _mm_set1_ps(0x1p23f), _CMP_NLT_UQ)));
  const __m256d two_52 = _mm256_set1_pd(0x1p52);
  const __m256d millionths = _mm256_sub_pd(
      _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(magnitudes), _mm256_set1_pd(1e6)), two_52),
      two_52);
  // A minus (-1 in its lane, 0 otherwise) only before a digit that is not zero.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i minus = _mm256_and_si256(
      _mm256_cmpgt_epi64(zero, _mm256_castpd_si256(_mm256_cvtps_pd(answers))),
      _mm256_castpd_si256(_mm256_cmp_pd(millionths, _mm256_setzero_pd(), _CMP_NEQ_OQ)));
  const __m256d hundred_millions = _mm256_set1_pd(1e8);
  const __m256d high = _mm256_round_pd(_mm256_div_pd(millionths, hundred_millions),
                                       _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  const __m256d low = _mm256_sub_pd(millionths, _mm256_mul_pd(high, hundred_millions));
  const __m256i high_digits = eight_digits(_mm256_cvtepu32_epi64(_mm256_cvttpd_epi32(high)));
  const __m256i low_digits = eight_digits(_mm256_cvtepu32_epi64(_mm256_cvttpd_epi32(low)));
  // The leading zeros among the integer part's first six digits (bytes 3 to 7 of H's, byte 0 of
  // L's), four at once: those six digits in bytes 0 to 5 of a lane, the first lowest; z = 0xFF
  // where a digit is zero; z + 1 clears the run of 0xFF bytes at the bottom and no byte above it
  // changes but the first, from 0x00 to 0x01, so that z & ~(z + 1) is that run alone. Its bytes
  // among the six, counted, are the leading zeros.
  const __m256i integer_digits =
      _mm256_or_si256(_mm256_srli_epi64(high_digits, 24), _mm256_slli_epi64(low_digits, 40));
  const __m256i zero_digits = _mm256_cmpeq_epi8(integer_digits, zero);
  const __m256i leading_zero_digits =
      _mm256_andnot_si256(_mm256_add_epi64(zero_digits, _mm256_set1_epi64x(1)), zero_digits);
  const __m256i zeros = _mm256_sad_epu8(
      _mm256_and_si256(leading_zero_digits, _mm256_set1_epi64x(0x0000'0101'0101'0101)), zero);
  // Each line's shuffle and its text's length, by [negative][zeros].
  std::uint64_t shuffle_offsets[4];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(shuffle_offsets),
                      _mm256_slli_epi64(_mm256_sub_epi64(zeros, _mm256_slli_epi64(minus, 3)), 5));
  // Answers 0 and 2 in one register, 1 and 3 in the other, sixteen bytes each.
  const __m256i bases = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(byte_bases.data())));
  const __m256i even = _mm256_unpacklo_epi64(high_digits, low_digits);
  const __m256i odd = _mm256_unpackhi_epi64(high_digits, low_digits);
  const __m256i even_text = _mm256_add_epi8(even, bases);
  const __m256i odd_text = _mm256_add_epi8(odd, bases);
  const __m128i line_digits[4] = {
      _mm256_castsi256_si128(even_text), _mm256_castsi256_si128(odd_text),
      _mm256_extracti128_si256(even_text, 1), _mm256_extracti128_si256(odd_text, 1)};
  if (plain || (fallback == 0 && lines == 4)) {
    for (unsigned i = 0; i < 4; ++i) {
      out = put_line(line_digits[i], shuffle_offsets[i], block, out);
    }
    return out;
  }
  for (unsigned i = 0; i < lines; ++i) {
    if ((fallback >> i & 1) != 0) {
      out = put_fallback_line(four[i], block, out);
    } else {
      out = put_line(line_digits[i], shuffle_offsets[i], block, out);
    }
  }
  return out;
}

// Whether none of the first `count` answers (a multiple of eight or of four) is the fallback's:
// one look at the batch, so that its groups need none.
CONV_AVX2_TARGET inline bool all_below_fallback(const float* answers, std::size_t count) {
  const __m256 sign = _mm256_set1_ps(-0.0f);
  const __m256 limit = _mm256_set1_ps(0x1p23f);
  __m256 fallback = _mm256_setzero_ps();
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    const __m256 magnitudes = _mm256_andnot_ps(sign, _mm256_loadu_ps(answers + i));
    fallback = _mm256_or_ps(fallback, _mm256_cmp_ps(magnitudes, limit, _CMP_NLT_UQ));
  }
  bool below = _mm256_testz_ps(fallback, fallback) != 0;
  if (i < count) {
    const __m128 magnitudes = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(answers + i));
    const __m128 tail = _mm_cmp_ps(magnitudes, _mm_set1_ps(0x1p23f), _CMP_NLT_UQ);
    below = below && _mm_testz_ps(tail, tail) != 0;
  }
  return below;
}

}  // namespace

CONV_AVX2_TARGET char* put_answer_lines_avx2(const float* answers, std::size_t count,
                                             const PromptAndLead& texts, char* out) {
  // The prompt and the lead as two registers, stored with every line.
  static_assert(PromptAndLead::block_size == 32 + 16);
  std::array<char, PromptAndLead::block_size> block_bytes{};
  std::memcpy(block_bytes.data(), texts.prompt().data(), texts.prompt().size());
  std::memcpy(block_bytes.data() + texts.prompt().size(), PromptAndLead::answer_lead.data(),
              PromptAndLead::answer_lead.size());
  const std::size_t length = texts.prompt().size() + PromptAndLead::answer_lead.size();
  const Block block{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block_bytes.data())),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_bytes.data() + 32)),
                    length};
  const std::size_t whole_groups = count / 4 * 4;
  std::size_t i = 0;
  if (all_below_fallback(answers, whole_groups)) {
    for (; i < whole_groups; i += 4) out = put_four_lines<true>(answers + i, 4, block, out);
  } else {
    for (; i < whole_groups; i += 4) out = put_four_lines<false>(answers + i, 4, block, out);
  }
  if (i < count) {
    float four[4] = {};
    std::memcpy(four, answers + i, (count - i) * sizeof(float));
    out = put_four_lines<false>(four, static_cast<unsigned>(count - i), block, out);
  }
  return out;
}

}  // namespace conv

#endif
