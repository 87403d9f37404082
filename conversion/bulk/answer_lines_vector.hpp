// What the vector answer lines (answer_lines_avx2.cpp, answer_lines_avx512.cpp) share: the
// numbers and the proofs of an answer's digits, the bytes and shuffles of its line, and the
// placement of a part's lines from their pieces.
//
// For |a| < 2^23 the answer text is the millionths M = round(|a| * 10^6), ties to even, written
// with its last six digits after the point and at least one before it. As in answer_text.hpp,
// |a| * 10^6 is exact in binary64 (24 significant bits times 15625 * 2^6 need at most 38) and
// adding 2^52 rounds it to an integer, ties to even, as M + 2^52; taking the 2^52 off again is
// exact. M < 2^43 is then split as M = H * 10^8 + L:
//
// - H = floor(M / 10^8) by a binary64 division and a rounding down. M / 10^8 = H + f with
//   f <= 1 - 10^-8, and the quotient is below 2^17, where a rounding moves it by at most 2^-36:
//   never up to H + 1, and never below H, which is a double itself.
// - L = M - H * 10^8 exactly: H * 10^8 <= M < 2^43 is exact, and so is the difference.
//
// H < 10^5 and L < 10^8 each give eight digits in a 64-bit lane (the digit steps below); side by
// side they are M's digits and three zero digits, in sixteen bytes. One byte shuffle, chosen by
// the count of leading zeros in the integer part and by the sign, puts the sign, the integer
// digits, the point, the six decimals and the line end in place. Answers of 2^23 and more, the
// infinities and NaN take the answer text's own fallback.
//
// Promise: the pieces from which both vector stages make the same bytes as put_answer_lines
// (bulk_path.hpp), within the same room for each line (PromptAndLead::line_room). Only in a build
// where CONV_BULK_AVX2 is set; the functions are marked for AVX2 and are compiled into the AVX-512
// stage's functions as well.
#pragma once

#include "conversion/bulk/instructions.hpp"

#if CONV_BULK_AVX2

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conversion/writing/answer_text.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv::vector_lines {

// Where |a| >= 2^23 or a is NaN (unordered), the answer text's fallback makes the line.
inline constexpr float fallback_from = 0x1p23f;

// A minus only before a digit that is not zero: M = round(|a| * 10^6), ties to even, is 1 or
// more exactly where |a| * 10^6 > 1/2, i.e. where |a| > 5 * 10^-7, and since 5 * 10^-7 is no
// binary32, where |a| is above the one just below it; so where a < minus_below. A NaN is the
// fallback's, whatever its lane holds.
inline constexpr float minus_below = -0x1.0c6f7ap-21f;

// The steps that make v < 10^8 in a 64-bit lane its eight digits, one a byte, byte i the digit of
// 10^i. Each step splits a value q * d + r (r < d) in place as q * 2^b + r, which is q * (2^b - d)
// added to the value, where q comes from a multiply-shift that divides exactly in its range:
// - v / 10^4 = (v * 109951163) >> 40: 109951163 = 2^40 / 10^4 + 0.2224, whose excess adds less
//   than 10^8 * 0.2224 / 2^40 < 2.1e-5 to a quotient whose fraction is at most 0.9999; the lane
//   becomes its two halves of 32 bits, each below 10^4;
// - x / 100 = (x * 5243) >> 19 for x < 10^4 (the high 16 bits of a 16-bit product, then 3 more):
//   the excess 0.12 adds less than 0.0023 to a fraction of at most 0.99; each half becomes two
//   16-bit halves below 100;
// - y / 10 = (y * 6554) >> 16 for y < 100: the excess 0.4 adds less than 0.0007 to a fraction of
//   at most 0.9; each half becomes two bytes below 10.
// No step carries across its halves: each remainder is below its 2^b. In each 32-bit half the 16
// bits above the value are zero, and so is their 16-bit product.
inline constexpr long long ten_thousands_reciprocal = 109951163;
inline constexpr int ten_thousands_shift = 40;
inline constexpr long long ten_thousands_step = (1LL << 32) - 10000;
inline constexpr short hundreds_reciprocal = 5243;
inline constexpr int hundreds_shift = 3;  // after the 16 of the high half
inline constexpr int hundreds_step = 65536 - 100;
inline constexpr short tens_reciprocal = 6554;
inline constexpr short tens_step = 256 - 10;
// The steps' multipliers 2^16 - 100 and 2^8 - 10 are made once a call and hidden from the
// compiler (behind an empty asm), which would otherwise turn those multiplications into
// shift-and-add sequences that crowd the vector shift units.

// The sixteen bytes of one answer: H's eight digits then L's, each eight with the digit of 10^i
// in byte i, so that byte 8 + j holds M's digit of 10^j for j < 8 and byte j - 8 the one of 10^j
// for j from 8 to 12. Bytes 5 to 7 are zero digits (H < 10^5): there the bases put the point, the
// line end and the minus sign for the shuffle; every other byte is made ASCII.
inline constexpr std::array<char, 16> byte_bases = {'0', '0', '0', '0', '0', '.', '\n', '-',
                                                    '0', '0', '0', '0', '0', '0', '0',  '0'};
inline constexpr char point_byte = 5;
inline constexpr char line_end_byte = 6;
inline constexpr char minus_byte = 7;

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
inline constexpr int max_leading_zeros = 6;
inline constexpr auto line_shuffles = [] {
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

// The leading zeros among the integer part's first six digits (10^12 to 10^7), a lane of eight
// bytes for each line: those six digits in bytes 0 to 5, the first lowest; z = 0xFF where a digit
// is zero; z + 1 clears the run of 0xFF bytes at the bottom and no byte above it changes but the
// first, from 0x00 to 0x01 (or none, where the run leaves the lane), so that z & ~(z + 1) is that
// run alone. Its bytes among the six, each counted as the size of a LineShuffle (the sum of the
// lane's bytes of z & ~(z + 1) & leading_zero_weights), are the leading zeros' place in
// line_shuffles; the sign's place is sizeof(line_shuffles[0]) more where negative.
inline constexpr long long leading_zero_weights = 0x0000'0101'0101'0101 * sizeof(LineShuffle);
static_assert(max_leading_zeros * sizeof(LineShuffle) < 256);

// The prompt and the lead as two registers, stored with every line.
struct Block {
  __m256i first;
  __m128i rest;
  std::size_t length;
};

CONV_AVX2_TARGET inline Block block_of(const PromptAndLead& texts) {
  static_assert(PromptAndLead::block_size == 32 + 16);
  std::array<char, PromptAndLead::block_size> block_bytes{};
  std::memcpy(block_bytes.data(), texts.prompt().data(), texts.prompt().size());
  std::memcpy(block_bytes.data() + texts.prompt().size(), PromptAndLead::answer_lead.data(),
              PromptAndLead::answer_lead.size());
  const std::size_t length = texts.prompt().size() + PromptAndLead::answer_lead.size();
  return Block{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(block_bytes.data())),
               _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_bytes.data() + 32)), length};
}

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
// each group of lanes: M split into H and L; their digits, each line's shuffle and which lines are
// the fallback's; then the placement. Made in one long chain for each group (and placed at once,
// where the output position, which the lengths of all the lines before carry, waits for it), a
// group's operations wait in the processor's queues, which then hold fewer than two groups; in
// short passes many groups' operations overlap, and the placement only loads, adds the lengths
// up and stores.
inline constexpr std::size_t part_lines = 64;

struct LineParts {
  std::array<std::uint32_t, part_lines> high;  // H of each line
  std::array<std::uint32_t, part_lines> low;   // L of each line
  // Each group of four in the order two AVX2 registers hold it: lines 0, 2, 1, 3.
  std::array<std::array<char, 16>, part_lines> digits;
  std::array<std::uintptr_t, part_lines> shuffle_addresses;  // of each line's LineShuffle
  std::uint64_t fallback;  // bit i set when line i is the fallback's
};

// Where line i's bytes are in LineParts::digits: the two low bits of i swapped.
constexpr std::size_t digits_slot(std::size_t i) {
  return (i & ~std::size_t{3}) | (i & 1) << 1 | (i >> 1 & 1);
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

}  // namespace conv::vector_lines

#endif
