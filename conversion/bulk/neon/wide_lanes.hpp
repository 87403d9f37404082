// The neon kind's wide lanes (vector/wide_lanes.hpp): each wide text in a register of its own,
// four to a group.
//
// Byte compares sort a text's bytes into classes, and each class is narrowed by one shift to a
// 64-bit mask of four bits a byte, which the form is checked on in general registers: "from the
// first marked byte on" is x | -x there, and positions are counted by the trailing zeros. The
// digits of the significand, the point squeezed out by moving the digits before it up by one,
// are moved by one table lookup until the last is the register's top byte, and valued by
// multiply and pairwise-add steps as n < 10^16; one product or quotient by the exact power gives
// the value. The exponent's one or two digits are read from the text's last bytes.
//
// Promise: read_four_wide_texts gives, for each of its four texts, the value short_text_value
// (reading/short_text.hpp) gives it, or declines it; it marks the declined texts and the zeros.
// 16 bytes must be readable from the byte after each separator.
#pragma once

#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_AARCH64

#include <arm_neon.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "conversion/bulk/vector/text_groups.hpp"
#include "conversion/bulk/vector/wide_lanes.hpp"
#include "conversion/reading/characters.hpp"
#include "conversion/reading/short_decimal.hpp"

namespace conv::neon {
namespace wide {

using vector_texts::wide_text_bytes;

// A register of 0x00 or 0xFF bytes as 64 bits, four a byte: byte j at bits 4j to 4j + 3. The
// shift by four of each 16-bit pair, narrowed to its low byte, keeps the first byte's high half
// and the second's low half.
[[gnu::always_inline]] inline std::uint64_t nibbles(uint8x16_t mask) {
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(mask), 4)), 0);
}

// Every bit from the lowest set one on.
constexpr std::uint64_t from_first(std::uint64_t x) {
  return x | (0 - x);
}
static_assert(from_first(0x0F00) == ~std::uint64_t{0xFF} && from_first(0) == 0);

// The bytes' places, 0 to 15, and the weights of the digits' steps (vector_texts' pairs and
// fours, then 10^4 and 1 for the eights), in memory and read through a pointer the compiler
// cannot see through (wide_constants()): as known values, they were made anew from their
// addresses for every text.
struct WideConstants {
  std::array<std::uint8_t, 16> places;
  std::array<std::uint8_t, 16> pair_weights;
  std::array<std::uint16_t, 8> four_weights;
  std::array<std::uint32_t, 4> eight_weights;
};

inline constexpr WideConstants wide_lane_constants = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1},
    {100, 1, 100, 1, 100, 1, 100, 1},
    {10000, 1, 10000, 1}};

inline const WideConstants& wide_constants() {
  const WideConstants* constants = &wide_lane_constants;
  __asm__("" : "+r"(constants));
  return *constants;
}

// The digits from the text's first byte up to `end` (the significand's end), but for the point
// at `point` (-1 for none), moved until the last is byte 15, those before the point up by one
// more: byte j takes byte t = j + end - 16, or t - 1 where t <= point, none where that is below
// 0. Valued with the first the most significant.
[[gnu::always_inline]] inline std::uint64_t significand_value(const WideConstants& c,
                                                              uint8x16_t values, int end,
                                                              int point) {
  const int8x16_t from = vaddq_s8(vreinterpretq_s8_u8(vld1q_u8(c.places.data())),
                                  vdupq_n_s8(static_cast<std::int8_t>(end - 16)));
  const int8x16_t squeezed = vaddq_s8(
      from, vreinterpretq_s8_u8(vcleq_s8(from, vdupq_n_s8(static_cast<std::int8_t>(point)))));
  // A lookup past the register (an index of 16 or more, the negative ones among them) gives zero.
  const uint8x16_t aligned = vqtbl1q_u8(values, vreinterpretq_u8_s8(squeezed));
  const uint16x8_t pairs = vpaddlq_u8(vmulq_u8(aligned, vld1q_u8(c.pair_weights.data())));
  const uint32x4_t fours = vpaddlq_u16(vmulq_u16(pairs, vld1q_u16(c.four_weights.data())));
  const uint64x2_t eights = vpaddlq_u32(vmulq_u32(fours, vld1q_u32(c.eight_weights.data())));
  return vgetq_lane_u64(eights, 0) * 100'000'000 + vgetq_lane_u64(eights, 1);
}

// What a wide text gave: its value unless declined, and whether it is a zero.
inline constexpr unsigned declined_text = 1;
inline constexpr unsigned zero_text = 2;

// n * 10^q (a product) or n / 10^-q (a quotient) for n < 2^52 and |q| <=
// exact_binary64_power_limit, with the sign, to *out: one binary64 product or quotient, and the
// conversion to binary32.
template <bool product>
[[gnu::always_inline]] inline unsigned put_value(std::uint64_t n, int magnitude, bool negative,
                                                 float* out) {
  const double x = static_cast<double>(n);
  const double power = exact_binary64_powers_of_ten[static_cast<std::size_t>(magnitude)];
  const auto value = static_cast<float>(product ? x * power : x / power);
  *out = negative ? -value : value;
  return n == 0 ? zero_text : 0;
}

// A text's classes, four bits a byte, each only in the text.
struct Classes {
  uint8x16_t digits;    // each byte less '0'
  uint8x16_t is_digit;  // 0xFF at a digit, in the text or past it
  std::uint64_t in_text;
  std::uint64_t digit;
  std::uint64_t point;
  std::uint64_t sign;
  std::uint64_t marker;
  std::uint64_t separator;
  std::uint64_t first;  // the number's first byte, after the separators
};

// The form's checks that every wide text has: no byte of another class, no second point, a sign
// only first or where `sign_places` allow, and without the white space check, every separator
// white space (a blank, or 0x09 to 0x0D). Nonzero for a text out of form.
template <bool known_white_space>
[[gnu::always_inline]] inline std::uint64_t out_of_place(const Classes& t, uint8x16_t bytes,
                                                         std::uint64_t sign_places) {
  std::uint64_t misplaced = (t.in_text & ~(t.digit | t.point | t.sign | t.marker | t.separator)) |
                            (t.point & (from_first(t.point) << 4)) |
                            (t.sign & ~(t.first | sign_places));
  if constexpr (!known_white_space) {
    const uint8x16_t white =
        vorrq_u8(vceqq_u8(bytes, vdupq_n_u8(' ')),
                 vcleq_u8(vsubq_u8(bytes, vdupq_n_u8('\t')), vdupq_n_u8('\r' - '\t')));
    misplaced |= t.separator & ~nibbles(white);
  }
  return misplaced;
}

// Where the lowest marked byte of a mask is.
[[gnu::always_inline]] inline int lowest_place(std::uint64_t mask) {
  return std::countr_zero(mask) / 4;
}

// A text without an exponent: its significand ends the text, and its value is n / 10^k.
template <bool known_white_space>
[[gnu::always_inline]] inline unsigned plain_text(const WideConstants& c, const Classes& t,
                                                  uint8x16_t bytes, const char* text, int length,
                                                  float* out) {
  if (out_of_place<known_white_space>(t, bytes, 0) != 0 || t.digit == 0) return declined_text;
  const int point_at = t.point == 0 ? -1 : lowest_place(t.point);
  const int k = t.point == 0 ? 0 : length - 1 - point_at;
  const std::uint64_t n = significand_value(c, vandq_u8(t.digits, t.is_digit), length, point_at);
  if (n >= (std::uint64_t{1} << 52)) return declined_text;
  return put_value<false>(n, k, text[lowest_place(t.first)] == '-', out);
}

// A text with a marker: the significand ends at it, and after it come an optional sign and one
// or two digits, the text's last bytes, read from the text.
template <bool known_white_space>
[[gnu::always_inline]] inline unsigned exponent_text(const WideConstants& c, const Classes& t,
                                                     uint8x16_t bytes, const char* text, int length,
                                                     float* out) {
  const std::uint64_t after_marker = from_first(t.marker << 4);
  const std::uint64_t significand_digits = t.digit & ~(0 - (t.marker & (0 - t.marker)));
  if ((out_of_place<known_white_space>(t, bytes, t.marker << 4) |
       ((t.marker | t.point) & after_marker)) != 0 ||
      significand_digits == 0) {
    return declined_text;
  }
  const int end = lowest_place(t.marker);
  const int point_at = t.point == 0 ? -1 : lowest_place(t.point);
  const int k = t.point == 0 ? 0 : end - 1 - point_at;
  const std::uint64_t n = significand_value(c, vandq_u8(t.digits, t.is_digit), end, point_at);
  if (n >= (std::uint64_t{1} << 52)) return declined_text;
  const bool exponent_sign = (t.sign & (t.marker << 4)) != 0;
  const int exponent_digits = length - 1 - end - (exponent_sign ? 1 : 0);
  if (exponent_digits < 1 || exponent_digits > 2) return declined_text;
  int exponent = text[length - 1] - '0';
  if (exponent_digits == 2) exponent += 10 * (text[length - 2] - '0');
  if (exponent_sign && text[end + 1] == '-') exponent = -exponent;
  const int q = exponent - k;
  if (q < -exact_binary64_power_limit || q > exact_binary64_power_limit) return declined_text;
  const bool negative = text[lowest_place(t.first)] == '-';
  return q < 0 ? put_value<false>(n, -q, negative, out) : put_value<true>(n, q, negative, out);
}

// The text of `length` bytes at `text`, after its separator: its value to *out, or declined.
// Compiled into the group's loop with all its steps, where the constants stay in registers.
template <bool known_white_space>
[[gnu::always_inline]] inline unsigned read_wide_text(const WideConstants& c, const char* text,
                                                      std::uint32_t length, float* out) {
  if (length > wide_text_bytes) return declined_text;
  const auto len = static_cast<int>(length);
  const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(text));
  Classes t;
  t.digits = vsubq_u8(bytes, vdupq_n_u8('0'));
  t.is_digit = vcleq_u8(t.digits, vdupq_n_u8(9));
  // The text's bytes (the shift of 64 bits is split so that a length of 16 shifts by less than
  // 64 each time).
  t.in_text = ~(~std::uint64_t{0} << (2 * len) << (2 * len));
  t.digit = nibbles(t.is_digit) & t.in_text;
  t.point = nibbles(vceqq_u8(bytes, vdupq_n_u8('.'))) & t.in_text;
  t.sign = nibbles(vorrq_u8(vceqq_u8(bytes, vdupq_n_u8('-')), vceqq_u8(bytes, vdupq_n_u8('+')))) &
           t.in_text;
  t.marker = nibbles(vceqq_u8(vorrq_u8(bytes, vdupq_n_u8(0x20)), vdupq_n_u8('e'))) & t.in_text;
  t.separator = nibbles(vcleq_u8(bytes, vdupq_n_u8(0x20))) & t.in_text;
  // The separators come first (text_ends.hpp): the number's first byte is the one after them.
  t.first = ((t.separator << 4) | 0xF) & ~t.separator;
  // Most files write their numbers all with an exponent or all without one.
  if (t.marker == 0) return plain_text<known_white_space>(c, t, bytes, text, len, out);
  return exponent_text<known_white_space>(c, t, bytes, text, len, out);
}

}  // namespace wide

// Four texts: text i after begin + ends[i] and ending at begin + ends[i + 1]. Their values to
// out[0] to out[3], but for those declined; returns the declined and the zeros.
template <bool known_white_space>
inline vector_texts::WideGroup read_four_wide_texts(const char* begin, const std::uint32_t* ends,
                                                    float* out) {
  // Each length, end less end less the separator, in 32 bits (a padding lane's wraps).
  const uint32x4_t lengths =
      vsubq_u32(vsubq_u32(vld1q_u32(ends + 1), vld1q_u32(ends)), vdupq_n_u32(1));
  // Four texts longer than a lane (the long forms, or their padding) are declined at once.
  if (vminvq_u32(lengths) > wide::wide_text_bytes) return {0xF, 0};
  const wide::WideConstants& c = wide::wide_constants();
  vector_texts::WideGroup group{0, 0};
  for (unsigned i = 0; i < 4; ++i) {
    unsigned text = wide::read_wide_text<known_white_space>(c, begin + ends[i] + 1,
                                                            ends[i + 1] - ends[i] - 1, out + i);
    if constexpr (!known_white_space) {
      if (!white_space_bytes[static_cast<unsigned char>(begin[ends[i]])]) {
        text = wide::declined_text;
      }
    }
    group.declined |= (text & wide::declined_text) << i;
    group.zeros |= (text & wide::zero_text) >> 1 << i;
  }
  return group;
}

}  // namespace conv::neon

#endif
