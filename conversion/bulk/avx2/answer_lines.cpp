// Four answers a step, with the digits and the shuffles of vector/answer_digits.hpp and the
// placement of vector/line_placement.hpp: each step splits four millionths into H and L on four
// binary64 lanes, makes their digits on four 64-bit lanes and picks the first six integer digits
// of the four lines with two byte shuffles.
#include "conversion/bulk/avx2/avx2.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "conversion/bulk/vector/answer_digits.hpp"
#include "conversion/bulk/vector/line_placement.hpp"

namespace conv::avx2 {
namespace {

using namespace vector_lines;

// Two registers hold a group of four lines' digits, lines 0 and 2 in one and 1 and 3 in the other
// (the order of the unpacks in digits_of_four): each line's slot is its index with the two low
// bits swapped.
struct PairedRegistersOrder {
  static constexpr std::size_t slot(std::size_t j) { return (j & 4) | (j & 1) << 1 | (j >> 1 & 1); }
};

// The multipliers of eight_digits, made once a call and hidden from the compiler.
struct DigitMultipliers {
  __m256i hundreds_step;  // 2^16 - 100 in each 32-bit lane
  __m256i tens_step;      // 2^8 - 10 in each 16-bit lane
};

CONV_AVX2_TARGET inline DigitMultipliers hidden_digit_multipliers() {
  DigitMultipliers multipliers{_mm256_set1_epi32(hundreds_step), _mm256_set1_epi16(tens_step)};
  __asm__("" : "+x"(multipliers.hundreds_step), "+x"(multipliers.tens_step));
  return multipliers;
}

// v < 10^8 in each of four 64-bit lanes as its eight digits, by the digit steps.
CONV_AVX2_TARGET inline __m256i eight_digits(__m256i v, const DigitMultipliers& multipliers) {
  const __m256i high = _mm256_srli_epi64(
      _mm256_mul_epu32(v, _mm256_set1_epi64x(ten_thousands_reciprocal)), ten_thousands_shift);
  const __m256i fours =
      _mm256_add_epi64(v, _mm256_mul_epu32(high, _mm256_set1_epi64x(ten_thousands_step)));
  const __m256i hundreds = _mm256_srli_epi16(
      _mm256_mulhi_epu16(fours, _mm256_set1_epi16(hundreds_reciprocal)), hundreds_shift);
  const __m256i pairs =
      _mm256_add_epi32(fours, _mm256_mullo_epi32(hundreds, multipliers.hundreds_step));
  const __m256i tens = _mm256_mulhi_epu16(pairs, _mm256_set1_epi16(tens_reciprocal));
  return _mm256_add_epi16(pairs, _mm256_mullo_epi16(tens, multipliers.tens_step));
}

CONV_AVX2_TARGET inline __m128 fallback_lanes(__m128 magnitudes) {
  return _mm_cmp_ps(magnitudes, _mm_set1_ps(fallback_from), _CMP_NLT_UQ);
}

// H and L of lines at to at + 3 from four answers; returns the fallback's lanes among them.
CONV_AVX2_TARGET inline __m128 split_four(const float* four, std::size_t at, LineParts& parts) {
  const __m128 magnitudes = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_loadu_ps(four));
  const __m128 fallback = fallback_lanes(magnitudes);
  const __m256d two_52 = _mm256_set1_pd(0x1p52);
  const __m256d millionths = _mm256_sub_pd(
      _mm256_add_pd(_mm256_mul_pd(_mm256_cvtps_pd(magnitudes), _mm256_set1_pd(1e6)), two_52),
      two_52);
  const __m256d hundred_millions = _mm256_set1_pd(1e8);
  const __m256d high = _mm256_round_pd(_mm256_div_pd(millionths, hundred_millions),
                                       _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  const __m256d low = _mm256_sub_pd(millionths, _mm256_mul_pd(high, hundred_millions));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(parts.high.data() + at), _mm256_cvttpd_epi32(high));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(parts.low.data() + at), _mm256_cvttpd_epi32(low));
  return fallback;
}

// Bytes 0 to 5 of each 64-bit lane: the first six integer digits (10^12 to 10^7) of line 0 from
// the register of lines 0 and 2, or of line 2 from its upper half; zero elsewhere. The same bytes
// of lines 1 and 3 go to bytes 8 to 13 of each half, so that the two registers' picks, or-ed,
// hold lines 0 to 3 in the four lanes.
constexpr auto first_integer_digits = [] {
  std::array<std::array<char, 32>, 2> picks{};
  for (auto& pick : picks) pick.fill(static_cast<char>(0x80));
  for (std::size_t half = 0; half < 2; ++half) {
    for (std::size_t k = 0; k < 6; ++k) {
      const char byte = digit_byte(12 - static_cast<int>(k));
      picks[0][16 * half + k] = byte;
      picks[1][16 * half + 8 + k] = byte;
    }
  }
  return picks;
}();

// The digits and shuffles of lines at to at + 3, from their H and L and their answers' signs.
CONV_AVX2_TARGET inline void digits_of_four(const float* four, std::size_t at,
                                            const DigitMultipliers& multipliers,
                                            __m256i shuffles_address, LineParts& parts) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i high_values = _mm256_cvtepu32_epi64(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(parts.high.data() + at)));
  const __m256i low_values = _mm256_cvtepu32_epi64(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(parts.low.data() + at)));
  // -1 in the lane of a line with a minus, 0 otherwise.
  const __m256i minus = _mm256_cvtepi32_epi64(
      _mm_castps_si128(_mm_cmp_ps(_mm_loadu_ps(four), _mm_set1_ps(minus_below), _CMP_LT_OQ)));
  const __m256i high_digits = eight_digits(high_values, multipliers);
  const __m256i low_digits = eight_digits(low_values, multipliers);
  // Answers 0 and 2 in one register, 1 and 3 in the other, sixteen bytes each.
  const __m256i even = _mm256_unpacklo_epi64(high_digits, low_digits);
  const __m256i odd = _mm256_unpackhi_epi64(high_digits, low_digits);
  // The leading zeros' place in line_shuffles (leading_zero_weights), four lines at once.
  const __m256i integer_digits =
      _mm256_or_si256(_mm256_shuffle_epi8(even, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                    first_integer_digits[0].data()))),
                      _mm256_shuffle_epi8(odd, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                   first_integer_digits[1].data()))));
  const __m256i zero_digits = _mm256_cmpeq_epi8(integer_digits, zero);
  const __m256i leading_zero_digits =
      _mm256_andnot_si256(_mm256_add_epi64(zero_digits, _mm256_set1_epi64x(1)), zero_digits);
  const __m256i zeros_place = _mm256_sad_epu8(
      _mm256_and_si256(leading_zero_digits, _mm256_set1_epi64x(leading_zero_weights)), zero);
  // Each line's LineShuffle, at [negative][zeros].
  const __m256i sign_place = _mm256_and_si256(minus, _mm256_set1_epi64x(sizeof(line_shuffles[0])));
  _mm256_storeu_si256(
      reinterpret_cast<__m256i*>(parts.shuffle_addresses.data() + at),
      _mm256_add_epi64(_mm256_add_epi64(shuffles_address, sign_place), zeros_place));
  const __m256i bases = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(byte_bases.data())));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(parts.digits[at].data()),
                      _mm256_add_epi8(even, bases));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(parts.digits[at + 2].data()),
                      _mm256_add_epi8(odd, bases));
}

// The groups of four that vector_lines::put_lines_by_fours takes.
struct AnswerFours {
  DigitMultipliers multipliers;
  __m256i shuffles_address;

  CONV_AVX2_TARGET __m128 split(const float* four, std::size_t at, LineParts& parts) const {
    return split_four(four, at, parts);
  }
  CONV_AVX2_TARGET void digits(const float* four, std::size_t at, LineParts& parts) const {
    digits_of_four(four, at, multipliers, shuffles_address, parts);
  }
  CONV_AVX2_TARGET static __m128 none() { return _mm_setzero_ps(); }
  CONV_AVX2_TARGET static __m128 either(__m128 a, __m128 b) { return _mm_or_ps(a, b); }
  CONV_AVX2_TARGET static bool any(__m128 fallback) { return _mm_movemask_ps(fallback) != 0; }
};

}  // namespace

CONV_AVX2_TARGET char* put_answer_lines(const float* answers, std::size_t count,
                                        const PromptAndLead& texts, char* out) {
  const AnswerFours four{hidden_digit_multipliers(),
                         _mm256_set1_epi64x(static_cast<long long>(
                             reinterpret_cast<std::uintptr_t>(line_shuffles.data())))};
  return put_lines_by_fours<PairedRegistersOrder>(answers, count, four, registers_of(texts), out);
}

}  // namespace conv::avx2

#endif
