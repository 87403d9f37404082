// What the vector kinds' answer lines (avx2/answer_lines.cpp, avx512/answer_lines.cpp) share: the
// numbers and the proofs of an answer's digits, and the bytes and shuffles of its line.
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
// Promise: the numbers from which every vector kind makes the same bytes as the baseline's answer
// lines, within the same room for each line (PromptAndLead::line_room); each kind's digit steps
// are these steps on its own lanes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace conv::vector_lines
