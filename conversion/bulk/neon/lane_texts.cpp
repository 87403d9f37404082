// Four lane texts (vector/lane_texts.hpp) in two registers, one 64-bit lane each, by the steps of
// the avx2 kind's lane texts on two lanes a register: byte compares find the digits, the point
// and the sign; the point is squeezed out by moving the bytes before it up by one; the digits are
// moved up until the last is the lane's top byte, so that the bytes below read as leading zeros;
// multiply and pairwise-add steps give their value n < 10^8; one division in binary64 by 10^k and
// a conversion give the value. Where Advanced SIMD differs:
// - a lane's shift by a register takes the lane's low byte as a signed count, so the counts are
//   held at 64 at most (a count of 64 or more leaves no byte, as before);
// - k is summed over the four texts at once by pairwise adds, and 10^k taken from a table of
//   eight binary64 powers by a byte table lookup.
#include "conversion/bulk/neon/neon.hpp"
#include "conversion/bulk/neon/wide_lanes.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_AARCH64

#include <arm_neon.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "conversion/bulk/vector/lane_texts.hpp"
#include "conversion/bulk/vector/text_groups.hpp"
#include "conversion/reading/short_decimal.hpp"

namespace conv::neon {
namespace {

using vector_texts::GroupTaken;

// The binary64 powers 10^0 to 10^7, for a byte table lookup by 8k + i: the first eight of the
// exact powers.
constexpr auto lane_powers = [] {
  std::array<double, 8> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k) powers[k] = exact_binary64_powers_of_ten[k];
  return powers;
}();

// The kernel's constants that are no one instruction's immediate, in memory and read through a
// pointer the compiler cannot see through: as known values, they were made anew from their
// addresses in every step.
struct TextConstants {
  std::array<double, 8> powers;
  std::array<std::uint8_t, 16> power_bytes;   // i in byte i of each lane
  std::array<std::uint8_t, 16> pair_weights;  // 10 and 1 (vector_texts::pair_weights)
  std::array<std::uint16_t, 8> four_weights;  // 100 and 1, a 32-bit lane's two halves
  std::array<std::uint32_t, 4> top_four;      // 10^4 and 1, a 64-bit lane's two halves
  std::array<std::uint32_t, 4> taken_bits;    // 1, 2, 4, 8
  std::array<std::uint32_t, 4> stop_bits;     // 16, 32, 64, 128
};

constexpr TextConstants text_constants = {lane_powers,
                                          {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7},
                                          {10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1},
                                          {100, 1, 100, 1, 100, 1, 100, 1},
                                          {10000, 1, 10000, 1},
                                          {1, 2, 4, 8},
                                          {16, 32, 64, 128}};

// A pair of lanes as loaded.
struct Lanes {
  uint8x16_t bytes;          // the eight bytes after each text's separator
  int64x2_t bits_past_text;  // 64 - 8 * length, or 64 for no text (lane_texts.hpp)
  uint8x16_t in_text;        // 0xFF in each byte of the text
};

// Texts 2 * pair and 2 * pair + 1 of the four whose ends[0] is the end before the first, with
// each text's shift (from all four, `bits`).
[[gnu::always_inline]] inline Lanes load_lanes(const char* begin, const std::uint32_t* ends,
                                               uint32x4_t bits, int pair) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(begin);
  const uint8x16_t loaded =
      vcombine_u8(vld1_u8(bytes + ends[2 * pair] + 1), vld1_u8(bytes + ends[2 * pair + 1] + 1));
  const uint64x2_t shifts = pair == 0 ? vmovl_u32(vget_low_u32(bits)) : vmovl_high_u32(bits);
  const int64x2_t bits_past_text = vreinterpretq_s64_u64(shifts);
  return {
      loaded, bits_past_text,
      vreinterpretq_u8_u64(vshlq_u64(vdupq_n_u64(~std::uint64_t{0}), vnegq_s64(bits_past_text)))};
}

// 64 - 8 * length for each of the four texts, held at 64 (lane_texts.hpp: 72 - 8 * d in 32 bits).
[[gnu::always_inline]] inline uint32x4_t shifts_past_texts(const std::uint32_t* ends) {
  const uint32x4_t lengths_and_separators = vsubq_u32(vld1q_u32(ends + 1), vld1q_u32(ends));
  return vminq_u32(
      vmlsq_n_u32(vdupq_n_u32(vector_texts::lane_and_separator_bits), lengths_and_separators, 8),
      vdupq_n_u32(64));
}

// What each byte of a lane is.
struct ByteClasses {
  uint8x16_t digits;       // each byte less '0'
  uint8x16_t is_digit;     // 0xFF at a digit, in the text or past it
  uint8x16_t text_digits;  // 0xFF at a digit of the text
  uint8x16_t minus;        // 0xFF at a minus; only the first byte's counts, as the sign
  uint8x16_t is_sign;      // 0xFF at a first byte of '-' or '+'
  uint8x16_t point;        // 0xFF at a point of the text
  uint64x2_t point_bits;   // 1 at a point of the text
};

[[gnu::always_inline]] inline uint8x16_t first_bytes() {
  return vreinterpretq_u8_u64(vdupq_n_u64(0xFF));
}

[[gnu::always_inline]] inline ByteClasses classify(const Lanes& lanes) {
  const uint8x16_t digits = vsubq_u8(lanes.bytes, vdupq_n_u8('0'));
  const uint8x16_t is_digit = vcleq_u8(digits, vdupq_n_u8(9));
  const uint8x16_t minus = vceqq_u8(lanes.bytes, vdupq_n_u8('-'));
  const uint8x16_t is_sign =
      vandq_u8(vorrq_u8(minus, vceqq_u8(lanes.bytes, vdupq_n_u8('+'))), first_bytes());
  const uint8x16_t point = vandq_u8(vceqq_u8(lanes.bytes, vdupq_n_u8('.')), lanes.in_text);
  return {.digits = digits,
          .is_digit = is_digit,
          .text_digits = vandq_u8(is_digit, lanes.in_text),
          .minus = minus,
          .is_sign = is_sign,
          .point = point,
          .point_bits = vreinterpretq_u64_u8(vandq_u8(point, vdupq_n_u8(1)))};
}

// All ones in each of the four lanes whose separator is white space (a tab, a line feed, a
// vertical tab, a form feed, a carriage return, 0x09 to 0x0D, or a blank): the reader skips no
// other byte up to 0x20, though each ends the text before. As 32-bit lanes.
[[gnu::always_inline]] inline uint32x4_t after_white_space(const char* begin,
                                                           const std::uint32_t* ends) {
  const uint32x4_t separators = {
      static_cast<unsigned char>(begin[ends[0]]), static_cast<unsigned char>(begin[ends[1]]),
      static_cast<unsigned char>(begin[ends[2]]), static_cast<unsigned char>(begin[ends[3]])};
  return vorrq_u32(vceqq_u32(separators, vdupq_n_u32(' ')),
                   vcleq_u32(vsubq_u32(separators, vdupq_n_u32('\t')), vdupq_n_u32('\r' - '\t')));
}

// All ones in each lane that is a lane text but for the byte before it: every text byte a digit,
// the point or a leading sign, at most one point, and at least one digit.
[[gnu::always_inline]] inline uint64x2_t lane_texts(const Lanes& lanes, const ByteClasses& classes,
                                                    uint64x2_t below_point_or_all) {
  const uint64x2_t second_point = vandq_u64(classes.point_bits, below_point_or_all);
  const uint8x16_t other_bytes =
      vbicq_u8(lanes.in_text, vorrq_u8(vorrq_u8(classes.is_digit, classes.point), classes.is_sign));
  const uint64x2_t no_digit = vceqzq_u64(vreinterpretq_u64_u8(classes.text_digits));
  return vbicq_u64(vceqzq_u64(vorrq_u64(vreinterpretq_u64_u8(other_bytes), second_point)),
                   no_digit);
}

// n and k of a pair of lanes: the digits, the point squeezed out, moved up to the lane's top and
// valued; the bytes after the point (0xFF each).
struct PairDigits {
  uint64x2_t n;
  uint8x16_t after_point;
};

// The digits' value by three multiply and pairwise-add steps: pairs 10a + b in 16 bits, fours
// 100p + q in 32 bits, then 10^4 times the top four plus the low four in 64 bits (the first digit
// the lowest byte, as vector_texts' steps take them).
[[gnu::always_inline]] inline uint64x2_t digits_value(uint8x16_t aligned,
                                                      const TextConstants& constants) {
  const uint16x8_t pairs = vpaddlq_u8(vmulq_u8(aligned, vld1q_u8(constants.pair_weights.data())));
  const uint32x4_t fours = vpaddlq_u16(vmulq_u16(pairs, vld1q_u16(constants.four_weights.data())));
  return vpaddlq_u32(vmulq_u32(fours, vld1q_u32(constants.top_four.data())));
}

[[gnu::always_inline]] inline PairDigits pair_digits(const Lanes& lanes, const ByteClasses& classes,
                                                     uint64x2_t below_point_or_all,
                                                     const TextConstants& constants) {
  // Below the point: the bytes below it where there is one, none where there is not.
  const uint64x2_t no_point = vceqzq_u64(classes.point_bits);
  const uint8x16_t below_point = vreinterpretq_u8_u64(vbicq_u64(below_point_or_all, no_point));
  const uint8x16_t digit_values = vandq_u8(classes.digits, classes.text_digits);
  // Up to the point, each byte takes the one below it.
  const uint8x16_t squeezed = vbslq_u8(
      vorrq_u8(below_point, classes.point),
      vreinterpretq_u8_u64(vshlq_n_u64(vreinterpretq_u64_u8(digit_values), 8)), digit_values);
  const uint8x16_t aligned =
      vreinterpretq_u8_u64(vshlq_u64(vreinterpretq_u64_u8(squeezed), lanes.bits_past_text));
  // After the point: none where there is none, since then the bytes below it are all.
  const uint8x16_t after_point =
      vbicq_u8(vbicq_u8(lanes.in_text, vreinterpretq_u8_u64(below_point_or_all)), classes.point);
  return {digits_value(aligned, constants), after_point};
}

// 10^k of each lane of the two pairs, from -k (mod 256) in bytes 0 to 3 of `minus_k`: each k
// spread over its lane's eight bytes (zipped with itself three times), and the byte indexes 8k
// to 8k + 7 into the table of powers.
struct FourPowers {
  float64x2_t low;
  float64x2_t high;
};

[[gnu::always_inline]] inline FourPowers powers(uint8x16_t minus_k,
                                                const TextConstants& constants) {
  const uint8x16_t twice = vzip1q_u8(minus_k, minus_k);
  const uint8x16_t four_times = vzip1q_u8(twice, twice);
  const uint8x16_t low = vzip1q_u8(four_times, four_times);
  const uint8x16_t high = vzip2q_u8(four_times, four_times);
  const uint8x16x4_t table =
      vld1q_u8_x4(reinterpret_cast<const std::uint8_t*>(constants.powers.data()));
  const uint8x16_t bytes = vld1q_u8(constants.power_bytes.data());
  const uint8x16_t eight = vdupq_n_u8(8);
  return {vreinterpretq_f64_u8(vqtbl4q_u8(table, vmlsq_u8(bytes, low, eight))),
          vreinterpretq_f64_u8(vqtbl4q_u8(table, vmlsq_u8(bytes, high, eight)))};
}

// n / 10^k with the sign of a leading minus, as a pair of binary32 lanes; n < 10^8 < 2^53 is
// exact as a double.
[[gnu::always_inline]] inline float32x2_t pair_values(uint64x2_t n, float64x2_t divisor,
                                                      uint8x16_t minus) {
  const uint64x2_t sign = vshlq_n_u64(vreinterpretq_u64_u8(minus), 63);
  const float64x2_t quotient = vdivq_f64(vcvtq_f64_u64(n), divisor);
  return vcvt_f32_f64(vreinterpretq_f64_u64(veorq_u64(vreinterpretq_u64_f64(quotient), sign)));
}

// Compiled into the loop over groups with every step of it (as calls, the steps took their
// arguments through memory), which keeps the constants in registers.
template <bool known_white_space>
[[gnu::always_inline]] inline GroupTaken read_four_texts(const char* begin,
                                                         const std::uint32_t* ends,
                                                         const TextConstants& constants,
                                                         float* out) {
  const uint32x4_t bits = shifts_past_texts(ends);
  const Lanes low = load_lanes(begin, ends, bits, 0);
  const Lanes high = load_lanes(begin, ends, bits, 1);
  const ByteClasses low_classes = classify(low);
  const ByteClasses high_classes = classify(high);
  // The bytes below the point, or all where there is none.
  const uint64x2_t low_below = vsubq_u64(low_classes.point_bits, vdupq_n_u64(1));
  const uint64x2_t high_below = vsubq_u64(high_classes.point_bits, vdupq_n_u64(1));
  uint32x4_t taken = vuzp1q_u32(vreinterpretq_u32_u64(lane_texts(low, low_classes, low_below)),
                                vreinterpretq_u32_u64(lane_texts(high, high_classes, high_below)));
  if constexpr (!known_white_space) taken = vandq_u32(taken, after_white_space(begin, ends));
  const PairDigits low_digits = pair_digits(low, low_classes, low_below, constants);
  const PairDigits high_digits = pair_digits(high, high_classes, high_below, constants);
  // -k of each text in bytes 0 to 3: the 0xFF bytes after the point, each -1 modulo 256, summed
  // pairwise, the four texts side by side.
  const uint8x16_t eights = vpaddq_u8(low_digits.after_point, high_digits.after_point);
  const uint8x16_t fours = vpaddq_u8(eights, eights);
  const FourPowers divisors = powers(vpaddq_u8(fours, fours), constants);
  const float32x2_t low_values = pair_values(low_digits.n, divisors.low, low_classes.minus);
  const float32x2_t high_values = pair_values(high_digits.n, divisors.high, high_classes.minus);
  vst1q_f32(out, vcombine_f32(low_values, high_values));
  // The lanes up to the first declined one, and up to and with the first zero among them. All
  // four taken and none zero is the common case, told by one lane minimum.
  const uint32x4_t zeros = vuzp1q_u32(vreinterpretq_u32_u64(vceqzq_u64(low_digits.n)),
                                      vreinterpretq_u32_u64(vceqzq_u64(high_digits.n)));
  if (vminvq_u32(vbicq_u32(taken, zeros)) != 0) [[likely]] {
    return {4, false};
  }
  // A bit each, taken ones at 1 to 8, zeros at 16 to 128.
  const unsigned lanes =
      vaddvq_u32(vorrq_u32(vandq_u32(taken, vld1q_u32(constants.taken_bits.data())),
                           vandq_u32(zeros, vld1q_u32(constants.stop_bits.data()))));
  const unsigned stops = (~lanes & 0xF) | (lanes >> 4) << 1;
  return {static_cast<unsigned>(__builtin_ctz(stops | 0x10)), true};
}

// Whether no byte in [begin, begin + size) is a control byte other than white space (0x00 to
// 0x08, 0x0E to 0x1F), for size >= 16: each byte looked up in a table of the 32 bytes below 0x20
// (a lookup past the table gives zero), 64 bytes a step, then 16, the last 16 overlapping the
// ones before.
constexpr auto other_control_table = [] {
  std::array<std::uint8_t, 32> table{};
  for (std::size_t byte = 0; byte < table.size(); ++byte) {
    table[byte] = byte <= 0x08 || byte >= 0x0E ? 0xFF : 0;
  }
  return table;
}();

inline bool no_other_control_bytes(const char* begin, std::size_t size) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(begin);
  const uint8x16x2_t table = vld1q_u8_x2(other_control_table.data());
  const auto other_control = [&](std::size_t at) {
    return vqtbl2q_u8(table, vld1q_u8(bytes + at));
  };
  uint8x16_t found = other_control(size - 16);
  std::size_t at = 0;
  for (; at + 64 <= size; at += 64) {
    found = vorrq_u8(vorrq_u8(found, vorrq_u8(other_control(at), other_control(at + 16))),
                     vorrq_u8(other_control(at + 32), other_control(at + 48)));
  }
  for (; at + 16 < size; at += 16) {
    found = vorrq_u8(found, other_control(at));
  }
  return vmaxvq_u8(found) == 0;
}

// The kernel that vector_texts::read_lane_texts_in_groups takes four texts at a time with.
struct FourTexts {
  static constexpr std::size_t width = 4;
  static constexpr std::size_t check_bytes = 16;
  const TextConstants& constants;

  template <bool known_white_space>
  [[gnu::always_inline]] GroupTaken read_group(const char* begin, const std::uint32_t* ends,
                                               float* out) const {
    return read_four_texts<known_white_space>(begin, ends, constants, out);
  }
  template <bool known_white_space>
  vector_texts::WideGroup read_wide_group(const char* begin, const std::uint32_t* ends,
                                          float* out) const {
    return read_four_wide_texts<known_white_space>(begin, ends, out);
  }
  bool no_other_control_bytes(const char* bytes, std::size_t size) const {
    return neon::no_other_control_bytes(bytes, size);
  }
};

}  // namespace

std::size_t read_lane_texts(const char* begin, const std::uint32_t* ends, std::size_t count,
                            float* values) {
  const TextConstants* constants = &text_constants;
  __asm__("" : "+r"(constants));
  return vector_texts::read_lane_texts_in_groups(FourTexts{*constants}, begin, ends, count, values);
}

}  // namespace conv::neon

#endif
