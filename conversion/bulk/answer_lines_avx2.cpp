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
// side they are M's digits and three zero digits, in sixteen bytes. One byte shuffle, chosen by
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

// The multipliers of eight_digits, made once a call and hidden from the compiler, which would
// otherwise turn the multiplications by 2^16 - 100 and 2^8 - 10 into shift-and-add sequences that
// crowd the vector shift units.
struct DigitMultipliers {
  __m256i hundreds_step;  // 2^16 - 100 in each 32-bit lane
  __m256i tens_step;      // 2^8 - 10 in each 16-bit lane
};

CONV_AVX2_TARGET inline DigitMultipliers hidden_digit_multipliers() {
  DigitMultipliers multipliers{_mm256_set1_epi32(65536 - 100), _mm256_set1_epi16(256 - 10)};
  __asm__("" : "+x"(multipliers.hundreds_step), "+x"(multipliers.tens_step));
  return multipliers;
}

// v < 10^8 in each 64-bit lane as its eight digits, one a byte, byte i the digit of 10^i. Each
// step splits a value q * d + r (r < d) in place as q * 2^b + r, which is q * (2^b - d) added to
// the value, where q comes from a multiply-shift that divides exactly in its range:
// - v / 10^4 = (v * 109951163) >> 40: 109951163 = 2^40 / 10^4 + 0.2224, whose excess adds less
//   than 10^8 * 0.2224 / 2^40 < 2.1e-5 to a quotient whose fraction is at most 0.9999; the lane
//   becomes its two halves of 32 bits, each below 10^4;
// - x / 100 = (x * 5243) >> 19 for x < 10^4: the excess 0.12 adds less than 0.0023 to a fraction
//   of at most 0.99; each half becomes two 16-bit halves below 100;
// - y / 10 = (y * 6554) >> 16 for y < 100: the excess 0.4 adds less than 0.0007 to a fraction of
//   at most 0.9; each half becomes two bytes below 10.
// No step carries across its halves: each remainder is below its 2^b.
CONV_AVX2_TARGET inline __m256i eight_digits(__m256i v, const DigitMultipliers& multipliers) {
  const __m256i high = _mm256_srli_epi64(_mm256_mul_epu32(v, _mm256_set1_epi64x(109951163)), 40);
  const __m256i fours =
      _mm256_add_epi64(v, _mm256_mul_epu32(high, _mm256_set1_epi64x((1LL << 32) - 10000)));
  // In each 32-bit half the 16 bits above the value are zero, and so is their product.
  const __m256i hundreds = _mm256_srli_epi16(_mm256_mulhi_epu16(fours, _mm256_set1_epi16(5243)), 3);
  const __m256i pairs =
      _mm256_add_epi32(fours, _mm256_mullo_epi32(hundreds, multipliers.hundreds_step));
  const __m256i tens = _mm256_mulhi_epu16(pairs, _mm256_set1_epi16(6554));
  return _mm256_add_epi16(pairs, _mm256_mullo_epi16(tens, multipliers.tens_step));
}

// The sixteen bytes of one answer: H's eight digits then L's, each eight with the digit of 10^i
// in byte i, so that byte 8 + j holds M's digit of 10^j for j < 8 and byte j - 8 the one of 10^j
// for j from 8 to 12. Bytes 5 to 7 are zero digits (H < 10^5): there the bases put the point, the
// line end and the minus sign for the shuffle; every other byte is made ASCII.
constexpr std::array<char, 16> byte_bases = {'0', '0', '0', '0', '0', '.', '\n', '-',
                                             '0', '0', '0', '0', '0', '0', '0',  '0'};
constexpr char point_byte = 5;
constexpr char line_end_byte = 6;
constexpr char minus_byte = 7;

// Where M's digit of 10^j is among the sixteen bytes.
constexpr char digit_byte(int j) {
  return static_cast<char>(j < 8 ? j + 8 : j - 8);
}

// A line's shuffle and the length of its text, side by side, so that one address finds both.
// Not aligned to its size: aligned, it moved the constants after it and the loops' code, and
// the whole program ran 25% slower on a Zen 5.
struct LineShuffle {
  std::array<char, 16> shuffle;
  std::uint64_t length;
  std::uint64_t unused;  // 32 bytes in all
};

// Shuffles by [negative][leading zeros]: the minus when negative, the integer digits (10^12 to
// 10^6) less the leading zeros, the point, the decimals (10^5 to 10^0), the line end; the rest
// zero. The text is 15 + negative - leading zeros bytes long.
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
      if (negative != 0) shuffle[at++] = minus_byte;
      for (int j = 12 - zeros; j >= 6; --j) shuffle[at++] = digit_byte(j);
      shuffle[at++] = point_byte;
      for (int j = 5; j >= 0; --j) shuffle[at++] = digit_byte(j);
      shuffle[at++] = line_end_byte;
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

// One answer line below 2^23 from its sixteen digit bytes and the address of its LineShuffle.
CONV_AVX2_TARGET inline char* put_line(__m128i digits, std::uintptr_t shuffle_address,
                                       const Block& block, char* out) {
  char* const text = put_prompt_and_lead(block, out);
  const auto& line = *reinterpret_cast<const LineShuffle*>(shuffle_address);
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

// A part of the batch's lines, made in passes over the part, each a short chain of operations for
// each group of four: M split into H and L; their digits, each line's shuffle and which lines are
// the fallback's; then the placement. Made in one long chain for each group (and placed at once,
// where the output position, which the lengths of all the lines before carry, waits for it), a
// group's operations wait in the processor's queues, which then hold fewer than two groups; in
// short passes many groups' operations overlap, and the placement only loads, adds the lengths
// up and stores.
constexpr std::size_t part_lines = 64;

struct LineParts {
  std::array<std::uint32_t, part_lines> high;  // H of each line
  std::array<std::uint32_t, part_lines> low;   // L of each line
  // Each group of four in the order its two registers hold it: lines 0, 2, 1, 3.
  std::array<std::array<char, 16>, part_lines> digits;
  std::array<std::uintptr_t, part_lines> shuffle_addresses;  // of each line's LineShuffle
  std::uint64_t fallback;  // bit i set when line i is the fallback's
};

// Where line i's bytes are in LineParts::digits: the two low bits of i swapped.
constexpr std::size_t digits_slot(std::size_t i) {
  return (i & ~std::size_t{3}) | (i & 1) << 1 | (i >> 1 & 1);
}

// Where |a| >= 2^23 or a is NaN (unordered), the answer text's fallback makes the line.
CONV_AVX2_TARGET inline __m128 fallback_lanes(__m128 magnitudes) {
  return _mm_cmp_ps(magnitudes, _mm_set1_ps(0x1p23f), _CMP_NLT_UQ);
}

// Bit i set when line i of the `count` is the fallback's.
CONV_AVX2_TARGET inline std::uint64_t fallback_bits(const float* answers, std::size_t count) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), _mm_set_ss(answers[i]));
    bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_ps(fallback_lanes(magnitude)) & 1)}
            << i;
  }
  return bits;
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
  // A minus (-1 in its lane, 0 otherwise) only before a digit that is not zero: M =
  // round(|a| * 10^6), ties to even, is 1 or more exactly where |a| * 10^6 > 1/2, i.e. where
  // |a| > 5 * 10^-7, and since 5 * 10^-7 is no binary32, where |a| is above the one just below it;
  // so where a < -that. A NaN is the fallback's, whatever its lane holds here.
  const __m256i minus = _mm256_cvtepi32_epi64(
      _mm_castps_si128(_mm_cmp_ps(_mm_loadu_ps(four), _mm_set1_ps(-0x1.0c6f7ap-21f), _CMP_LT_OQ)));
  const __m256i high_digits = eight_digits(high_values, multipliers);
  const __m256i low_digits = eight_digits(low_values, multipliers);
  // Answers 0 and 2 in one register, 1 and 3 in the other, sixteen bytes each.
  const __m256i even = _mm256_unpacklo_epi64(high_digits, low_digits);
  const __m256i odd = _mm256_unpackhi_epi64(high_digits, low_digits);
  // The leading zeros among the integer part's first six digits, four at once: those six digits
  // in bytes 0 to 5 of a lane, the first lowest; z = 0xFF where a digit is zero; z + 1 clears the
  // run of 0xFF bytes at the bottom and no byte above it changes but the first, from 0x00 to 0x01,
  // so that z & ~(z + 1) is that run alone. Its bytes among the six, each counted as the size of
  // a LineShuffle, are the leading zeros' place in line_shuffles.
  const __m256i integer_digits =
      _mm256_or_si256(_mm256_shuffle_epi8(even, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                    first_integer_digits[0].data()))),
                      _mm256_shuffle_epi8(odd, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                   first_integer_digits[1].data()))));
  const __m256i zero_digits = _mm256_cmpeq_epi8(integer_digits, zero);
  const __m256i leading_zero_digits =
      _mm256_andnot_si256(_mm256_add_epi64(zero_digits, _mm256_set1_epi64x(1)), zero_digits);
  static_assert(max_leading_zeros * sizeof(LineShuffle) < 256);
  const __m256i zeros_place = _mm256_sad_epu8(
      _mm256_and_si256(leading_zero_digits,
                       _mm256_set1_epi64x(0x0000'0101'0101'0101 * sizeof(LineShuffle))),
      zero);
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

CONV_AVX2_TARGET inline char* put_line_of(const LineParts& parts, std::size_t line,
                                          std::size_t slot, const Block& block, char* out) {
  return put_line(_mm_loadu_si128(reinterpret_cast<const __m128i*>(parts.digits[slot].data())),
                  parts.shuffle_addresses[line], block, out);
}

// The `count` lines of `parts`, the answers of the fallback's from `answers`.
CONV_AVX2_TARGET inline char* place_lines(const LineParts& parts, const float* answers,
                                          std::size_t count, const Block& block, char* out) {
  std::size_t i = 0;
  if (parts.fallback == 0) {
    // Two whole groups a step, with no test for the fallback.
    for (; i + 8 <= count; i += 8) {
      for (std::size_t group = i; group < i + 8; group += 4) {
        out = put_line_of(parts, group, group, block, out);
        out = put_line_of(parts, group + 1, group + 2, block, out);
        out = put_line_of(parts, group + 2, group + 1, block, out);
        out = put_line_of(parts, group + 3, group + 3, block, out);
      }
    }
  }
  for (; i < count; ++i) {
    if ((parts.fallback >> i & 1) != 0) {
      out = put_fallback_line(answers[i], block, out);
    } else {
      out = put_line_of(parts, i, digits_slot(i), block, out);
    }
  }
  return out;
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
  const DigitMultipliers multipliers = hidden_digit_multipliers();
  const __m256i shuffles_address = _mm256_set1_epi64x(
      static_cast<long long>(reinterpret_cast<std::uintptr_t>(line_shuffles.data())));
  LineParts parts;
  for (std::size_t part = 0; part < count; part += part_lines) {
    const float* const part_answers = answers + part;
    const std::size_t lines = count - part < part_lines ? count - part : part_lines;
    const std::size_t whole = lines / 4 * 4;
    __m128 fallback = _mm_setzero_ps();
    for (std::size_t i = 0; i < whole; i += 4) {
      fallback = _mm_or_ps(fallback, split_four(part_answers + i, i, parts));
    }
    for (std::size_t i = 0; i < whole; i += 4) {
      digits_of_four(part_answers + i, i, multipliers, shuffles_address, parts);
    }
    if (whole < lines) {
      // The last few answers padded with zeros (never the fallback's) to a group of four.
      float four[4] = {};
      std::memcpy(four, part_answers + whole, (lines - whole) * sizeof(float));
      fallback = _mm_or_ps(fallback, split_four(four, whole, parts));
      digits_of_four(four, whole, multipliers, shuffles_address, parts);
    }
    parts.fallback = _mm_movemask_ps(fallback) == 0 ? 0 : fallback_bits(part_answers, lines);
    out = place_lines(parts, part_answers, lines, block, out);
  }
  return out;
}

}  // namespace conv

#endif
