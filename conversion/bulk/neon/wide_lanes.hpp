// The neon kind's wide lanes (vector/wide_lanes.hpp): each wide text in a register of its own,
// four to a group.
//
// Byte compares sort a text's bytes into classes, and each class is narrowed by one shift to a
// 64-bit mask of four bits a byte, which the form is checked on in general registers: "from the
// first marked byte on" is x | -x there, and positions are counted by the leading zeros. The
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
inline std::uint64_t nibbles(uint8x16_t mask) {
  return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(mask), 4)), 0);
}

// Every bit from the lowest set one on.
constexpr std::uint64_t from_first(std::uint64_t x) {
  return x | (0 - x);
}
static_assert(from_first(0x0F00) == ~std::uint64_t{0xFF} && from_first(0) == 0);

// The bytes' places, 0 to 15, and the weights of the digits' steps (vector_texts' pairs and
// fours, then 10^4 and 1 for the eights).
struct WideConstants {
  uint8x16_t places;
  uint8x16_t pair_weights;
  uint16x8_t four_weights;
  uint32x4_t eight_weights;
};

inline WideConstants wide_constants() {
  return {uint8x16_t{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
          vreinterpretq_u8_u16(vdupq_n_u16(0x010A)),
          vreinterpretq_u16_u32(vdupq_n_u32(0x0001'0064)),
          vreinterpretq_u32_u64(vdupq_n_u64(std::uint64_t{1} << 32 | 10000))};
}

// The digits from the text's first byte up to `end` (the significand's end), but for the point
// at `point` (-1 for none), moved until the last is byte 15, those before the point up by one
// more: byte j takes byte t = j + end - 16, or t - 1 where t <= point, none where that is below
// 0. Valued with the first the most significant.
inline std::uint64_t significand_value(const WideConstants& c, uint8x16_t values, int end,
                                       int point) {
  const int8x16_t from =
      vaddq_s8(vreinterpretq_s8_u8(c.places), vdupq_n_s8(static_cast<std::int8_t>(end - 16)));
  const int8x16_t squeezed = vaddq_s8(
      from, vreinterpretq_s8_u8(vcleq_s8(from, vdupq_n_s8(static_cast<std::int8_t>(point)))));
  // A lookup past the register (an index of 16 or more, the negative ones among them) gives zero.
  const uint8x16_t aligned = vqtbl1q_u8(values, vreinterpretq_u8_s8(squeezed));
  const uint16x8_t pairs = vpaddlq_u8(vmulq_u8(aligned, c.pair_weights));
  const uint32x4_t fours = vpaddlq_u16(vmulq_u16(pairs, c.four_weights));
  const uint64x2_t eights = vpaddlq_u32(vmulq_u32(fours, c.eight_weights));
  return vgetq_lane_u64(eights, 0) * 100'000'000 + vgetq_lane_u64(eights, 1);
}

// What a wide text gave: its value unless declined, and whether it is a zero.
inline constexpr unsigned declined_text = 1;
inline constexpr unsigned zero_text = 2;

// n * 10^q for n < 2^52 and |q| <= exact_binary64_power_limit, with the sign, to *out: one
// binary64 product or quotient, and the conversion to binary32.
inline unsigned put_value(std::uint64_t n, int q, bool negative, float* out) {
  const double x = static_cast<double>(n);
  const double power = exact_binary64_powers_of_ten[static_cast<std::size_t>(q < 0 ? -q : q)];
  const auto magnitude = static_cast<float>(q < 0 ? x / power : x * power);
  *out = negative ? -magnitude : magnitude;
  return n == 0 ? zero_text : 0;
}

// The text of `length` bytes at `text`, after its separator: its value to *out, or declined.
template <bool known_white_space>
inline unsigned read_wide_text(const WideConstants& c, const char* text, std::uint32_t length,
                               float* out) {
  if (length > wide_text_bytes) return declined_text;
  const auto len = static_cast<int>(length);
  const uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(text));
  const uint8x16_t digits = vsubq_u8(bytes, vdupq_n_u8('0'));
  const uint8x16_t is_digit = vcleq_u8(digits, vdupq_n_u8(9));
  // The text's bytes, four bits each (the shift of 64 bits is split so that a length of 16
  // shifts by less than 64).
  const std::uint64_t in_text = ~(~std::uint64_t{0} << (2 * len) << (2 * len));
  const std::uint64_t digit = nibbles(is_digit) & in_text;
  const std::uint64_t point = nibbles(vceqq_u8(bytes, vdupq_n_u8('.'))) & in_text;
  const std::uint64_t sign =
      nibbles(vorrq_u8(vceqq_u8(bytes, vdupq_n_u8('-')), vceqq_u8(bytes, vdupq_n_u8('+')))) &
      in_text;
  const std::uint64_t marker =
      nibbles(vceqq_u8(vorrq_u8(bytes, vdupq_n_u8(0x20)), vdupq_n_u8('e'))) & in_text;
  const std::uint64_t separator = nibbles(vcleq_u8(bytes, vdupq_n_u8(0x20))) & in_text;

  // The form. The separators come first (text_ends.hpp); the number's first byte follows them,
  // and a sign may stand there and right after the marker. No other byte, no second point, no
  // point or marker after the marker.
  const std::uint64_t first = ((separator << 4) | 0xF) & ~separator;
  const std::uint64_t after_marker = from_first(marker << 4);
  std::uint64_t out_of_place = (in_text & ~(digit | point | sign | marker | separator)) |
                               (point & (from_first(point) << 4)) |
                               (sign & ~(first | (marker << 4))) |
                               ((marker | point) & after_marker);
  if constexpr (!known_white_space) {
    // Without the white space check, each separator in the text is looked at: white space (a
    // blank, or 0x09 to 0x0D) or out of place.
    const uint8x16_t white =
        vorrq_u8(vceqq_u8(bytes, vdupq_n_u8(' ')),
                 vcleq_u8(vsubq_u8(bytes, vdupq_n_u8('\t')), vdupq_n_u8('\r' - '\t')));
    out_of_place |= separator & ~nibbles(white);
  }
  // The significand ends at the marker, or with the text.
  const int end = marker == 0 ? len : std::countr_zero(marker) / 4;
  const std::uint64_t significand_digits = digit & ~(std::uint64_t{0} - (marker & (0 - marker)));
  if (out_of_place != 0 || significand_digits == 0) return declined_text;

  const int point_at = point == 0 ? -1 : std::countr_zero(point) / 4;
  const int k = point == 0 ? 0 : end - 1 - point_at;
  const std::uint64_t n = significand_value(c, vandq_u8(digits, is_digit), end, point_at);
  if (n >= (std::uint64_t{1} << 52)) return declined_text;
  const bool negative = text[std::countr_zero(first) / 4] == '-';
  if (marker == 0) return put_value(n, -k, negative, out);

  // The exponent: an optional sign right after the marker, then one or two digits, the text's
  // last bytes.
  const bool exponent_sign = (sign & (marker << 4)) != 0;
  const int exponent_digits = len - 1 - end - (exponent_sign ? 1 : 0);
  if (exponent_digits < 1 || exponent_digits > 2) return declined_text;
  int exponent = text[len - 1] - '0';
  if (exponent_digits == 2) exponent += 10 * (text[len - 2] - '0');
  if (exponent_sign && text[end + 1] == '-') exponent = -exponent;
  const int q = exponent - k;
  if (q < -exact_binary64_power_limit || q > exact_binary64_power_limit) return declined_text;
  return put_value(n, q, negative, out);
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
  const wide::WideConstants c = wide::wide_constants();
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
