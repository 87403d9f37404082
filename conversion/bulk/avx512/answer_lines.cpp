// Eight answers a step, with the digits and the shuffles of vector/answer_digits.hpp and the
// placement of vector/line_placement.hpp: each step splits eight millionths into H and L on eight
// binary64 lanes, makes their digits on eight 64-bit lanes, puts each line's sixteen digit bytes
// in order with two permutations of 64-bit lanes, and picks the first six integer digits of the
// eight lines with one byte permutation. The last answers of a part that fill no eight are loaded
// under a mask: the lanes past them read as zero (never the fallback's), and their pieces are made
// but not placed.
#include "conversion/bulk/avx512/avx512.hpp"
#include "conversion/bulk/avx512/masks.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "conversion/bulk/vector/answer_digits.hpp"
#include "conversion/bulk/vector/line_placement.hpp"

namespace conv::avx512 {
namespace {

using namespace vector_lines;

// The multipliers of eight_digits, made once a call and hidden from the compiler.
struct DigitMultipliers {
  __m512i hundreds_step;  // 2^16 - 100 in each 32-bit lane
  __m512i tens_step;      // 2^8 - 10 in each 16-bit lane
};

CONV_AVX512_TARGET inline DigitMultipliers hidden_digit_multipliers() {
  DigitMultipliers multipliers{_mm512_set1_epi32(hundreds_step), _mm512_set1_epi16(tens_step)};
  __asm__("" : "+v"(multipliers.hundreds_step), "+v"(multipliers.tens_step));
  return multipliers;
}

// v < 10^8 in each of eight 64-bit lanes as its eight digits, by the digit steps.
CONV_AVX512_TARGET inline __m512i eight_digits(__m512i v, const DigitMultipliers& multipliers) {
  const __m512i high = _mm512_maskz_srli_epi64(
      every_lane,
      _mm512_maskz_mul_epu32(every_lane, v, _mm512_set1_epi64(ten_thousands_reciprocal)),
      ten_thousands_shift);
  const __m512i fours = _mm512_add_epi64(
      v, _mm512_maskz_mul_epu32(every_lane, high, _mm512_set1_epi64(ten_thousands_step)));
  const __m512i hundreds = _mm512_maskz_srli_epi16(
      every_word, _mm512_mulhi_epu16(fours, _mm512_set1_epi16(hundreds_reciprocal)),
      hundreds_shift);
  const __m512i pairs =
      _mm512_add_epi32(fours, _mm512_mullo_epi32(hundreds, multipliers.hundreds_step));
  const __m512i tens = _mm512_mulhi_epu16(pairs, _mm512_set1_epi16(tens_reciprocal));
  return _mm512_add_epi16(pairs, _mm512_mullo_epi16(tens, multipliers.tens_step));
}

// The answers of `lanes` among the eight from `eight`, the others zero.
CONV_AVX512_TARGET inline __m256 answers_of(const float* eight, __mmask8 lanes) {
  return _mm256_maskz_loadu_ps(lanes, eight);
}

// H and L of lines at to at + 7 from eight answers; returns the fallback's lanes among them.
CONV_AVX512_TARGET inline __mmask8 split_eight(const float* eight, __mmask8 lanes, std::size_t at,
                                               LineParts& parts) {
  const __m256 magnitudes = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), answers_of(eight, lanes));
  const __mmask8 fallback =
      _mm256_cmp_ps_mask(magnitudes, _mm256_set1_ps(fallback_from), _CMP_NLT_UQ);
  const __m512d two_52 = _mm512_set1_pd(0x1p52);
  const __m512d millionths = _mm512_sub_pd(
      _mm512_add_pd(
          _mm512_mul_pd(_mm512_maskz_cvtps_pd(every_lane, magnitudes), _mm512_set1_pd(1e6)),
          two_52),
      two_52);
  const __m512d hundred_millions = _mm512_set1_pd(1e8);
  const __m512d high =
      _mm512_maskz_roundscale_pd(every_lane, _mm512_div_pd(millionths, hundred_millions),
                                 _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  const __m512d low = _mm512_sub_pd(millionths, _mm512_mul_pd(high, hundred_millions));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(parts.high.data() + at),
                      _mm512_maskz_cvttpd_epi32(every_lane, high));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(parts.low.data() + at),
                      _mm512_maskz_cvttpd_epi32(every_lane, low));
  return fallback;
}

// The 64-bit lanes of H's digits (0 to 7) and L's (8 to 15) for lines 0 to 3 and for lines 4 to
// 7: each line's H then its L, the lines in order.
constexpr auto line_lanes = [] {
  std::array<std::array<long long, 8>, 2> lanes{};
  for (std::size_t half = 0; half < 2; ++half) {
    for (std::size_t k = 0; k < 4; ++k) {
      const auto line = static_cast<long long>(4 * half + k);
      lanes[half][2 * k] = line;
      lanes[half][2 * k + 1] = 8 + line;
    }
  }
  return lanes;
}();

// The bases of bytes first to first + 7 of a line's sixteen, as one 64-bit lane.
constexpr long long lane_bases(std::size_t first) {
  std::uint64_t bases = 0;
  for (std::size_t k = 0; k < 8; ++k) {
    bases |= std::uint64_t{static_cast<unsigned char>(byte_bases[first + k])} << 8 * k;
  }
  return static_cast<long long>(bases);
}

// Bytes 0 to 5 of each 64-bit lane: the first six integer digits (10^12 to 10^7) of its line,
// from H's digits (bytes 0 to 63) and L's (64 to 127); bytes 6 and 7 take H's point and line end
// bases, which are no zero digit.
constexpr auto first_integer_digits = [] {
  std::array<char, 64> picks{};
  for (std::size_t line = 0; line < 8; ++line) {
    for (std::size_t k = 0; k < 8; ++k) {
      const int j = 12 - static_cast<int>(k);
      const int byte = k < 6 ? (j < 8 ? 64 + j : j - 8) : static_cast<int>(k) - 1;
      picks[8 * line + k] = static_cast<char>(8 * static_cast<int>(line) + byte);
    }
  }
  return picks;
}();

// The digits and shuffles of lines at to at + 7, from their H and L and their answers' signs.
CONV_AVX512_TARGET inline void digits_of_eight(const float* eight, __mmask8 lanes, std::size_t at,
                                               const DigitMultipliers& multipliers,
                                               __m512i shuffles_address, LineParts& parts) {
  const __m512i high_values = _mm512_maskz_cvtepu32_epi64(
      every_lane, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(parts.high.data() + at)));
  const __m512i low_values = _mm512_maskz_cvtepu32_epi64(
      every_lane, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(parts.low.data() + at)));
  const __mmask8 minus =
      _mm256_cmp_ps_mask(answers_of(eight, lanes), _mm256_set1_ps(minus_below), _CMP_LT_OQ);
  // ASCII digits, and H's bases for the point, the line end and the minus.
  const __m512i high_digits =
      _mm512_add_epi8(eight_digits(high_values, multipliers), _mm512_set1_epi64(lane_bases(0)));
  const __m512i low_digits =
      _mm512_add_epi8(eight_digits(low_values, multipliers), _mm512_set1_epi64(lane_bases(8)));
  for (std::size_t half = 0; half < 2; ++half) {
    _mm512_storeu_si512(parts.digits[at + 4 * half].data(),
                        _mm512_permutex2var_epi64(
                            high_digits, _mm512_loadu_si512(line_lanes[half].data()), low_digits));
  }
  // The leading zeros' place in line_shuffles (leading_zero_weights), eight lines at once; the
  // ternary logic is z & ~(z + 1) & weights: of its table's eight bits (indexed by the bits of the
  // three operands, the first highest) only bit 0b101 is set, 0x20.
  const __m512i integer_digits = _mm512_permutex2var_epi8(
      high_digits, _mm512_loadu_si512(first_integer_digits.data()), low_digits);
  const __m512i zero_digits =
      _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(integer_digits, _mm512_set1_epi8('0')));
  const __m512i leading_zero_digits =
      _mm512_ternarylogic_epi64(zero_digits, _mm512_add_epi64(zero_digits, _mm512_set1_epi64(1)),
                                _mm512_set1_epi64(leading_zero_weights), 0x20);
  const __m512i zeros_place = _mm512_sad_epu8(leading_zero_digits, _mm512_setzero_si512());
  // Each line's LineShuffle, at [negative][zeros].
  const __m512i place = _mm512_add_epi64(shuffles_address, zeros_place);
  _mm512_storeu_si512(
      parts.shuffle_addresses.data() + at,
      _mm512_mask_add_epi64(place, minus, place,
                            _mm512_set1_epi64(static_cast<long long>(sizeof(line_shuffles[0])))));
}

}  // namespace

CONV_AVX512_TARGET char* put_answer_lines(const float* answers, std::size_t count,
                                          const PromptAndLead& texts, char* out) {
  const LineRegisters registers = registers_of(texts);
  const DigitMultipliers multipliers = hidden_digit_multipliers();
  const __m512i shuffles_address = _mm512_set1_epi64(
      static_cast<long long>(reinterpret_cast<std::uintptr_t>(line_shuffles.data())));
  LineParts parts;
  for (std::size_t part = 0; part < count; part += part_lines) {
    const float* const part_answers = answers + part;
    const std::size_t lines = count - part < part_lines ? count - part : part_lines;
    const std::size_t whole = lines / 8 * 8;
    std::uint64_t fallback = 0;
    for (std::size_t i = 0; i < whole; i += 8) {
      fallback |= std::uint64_t{split_eight(part_answers + i, every_lane, i, parts)} << i;
    }
    for (std::size_t i = 0; i < whole; i += 8) {
      digits_of_eight(part_answers + i, every_lane, i, multipliers, shuffles_address, parts);
    }
    if (whole < lines) {
      const auto lanes = static_cast<__mmask8>((1u << (lines - whole)) - 1);
      fallback |= std::uint64_t{split_eight(part_answers + whole, lanes, whole, parts)} << whole;
      digits_of_eight(part_answers + whole, lanes, whole, multipliers, shuffles_address, parts);
    }
    parts.fallback = fallback;
    out = place_lines<LinesInOrder>(parts, part_answers, lines, registers, out);
  }
  return out;
}

}  // namespace conv::avx512

#endif
