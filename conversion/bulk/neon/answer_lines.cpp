// Four answers a step in two registers, with the digits and the shuffles of
// vector/answer_digits.hpp and the placement of vector/line_placement.hpp: each step splits four
// millionths into H and L on two registers of binary64 lanes, makes their digits two a register
// and stores each line's sixteen bytes by one interleaving store; the leading zeros come from H
// and L by compares, four lines at once.
#include "conversion/bulk/neon/neon.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_AARCH64

#include <arm_neon.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "conversion/bulk/vector/answer_digits.hpp"
#include "conversion/bulk/vector/line_placement.hpp"

namespace conv::neon {
namespace {

using namespace vector_lines;

// The prompt and the lead in three registers, stored in front of every line; the shuffle by a
// table lookup, which gives a zero byte for an index of 16 or more (0x80 among them), as x86's
// byte shuffle does for 0x80. Three registers rather than one three-register value, which g++ 12
// kept in memory and loaded again for every line.
struct NeonLineRegisters {
  uint8x16_t first;
  uint8x16_t second;
  uint8x16_t third;
  std::size_t length;

  char* put_prompt_and_lead(char* out) const {
    auto* const bytes = reinterpret_cast<std::uint8_t*>(out);
    vst1q_u8(bytes, first);
    vst1q_u8(bytes + 16, second);
    vst1q_u8(bytes + 32, third);
    return out + length;
  }
  static void put_shuffled(const char* digits, const char* shuffle, char* out) {
    vst1q_u8(reinterpret_cast<std::uint8_t*>(out),
             vqtbl1q_u8(vld1q_u8(reinterpret_cast<const std::uint8_t*>(digits)),
                        vld1q_u8(reinterpret_cast<const std::uint8_t*>(shuffle))));
  }
};

NeonLineRegisters registers_of(const PromptAndLead& texts) {
  static_assert(PromptAndLead::padded_size == 3 * 16);
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(texts.padded().data());
  return {vld1q_u8(bytes), vld1q_u8(bytes + 16), vld1q_u8(bytes + 32), texts.padded_text_size()};
}

// The digit steps of answer_digits.hpp by doubling high multiplies (the high half of 2 * a * b,
// signed), each step's quotient the one the proof there takes:
// - v / 10^4 for v < 10^8 (below 2^31, so positive as a signed lane) is the high half of
//   2 * v * 1759218605, shifted down 13 more: floor(v * 1759218605 / 2^44), where 1759218605 =
//   2^44 / 10^4 + 0.5584, whose excess adds less than 10^8 * 0.5584 / 2^44 < 3.2e-6 to a quotient
//   whose fraction is at most 0.9999;
// - x / 100 for x < 10^4: the high half of 2 * x * 5243, shifted down 4 more, is (x * 5243) >> 19;
// - y / 10 for y < 100: the high half of 2 * y * 3277 is (y * 6554) >> 16.
// No product saturates (that needs both factors -2^15 or -2^31).
constexpr std::int32_t ten_thousands_doubling_reciprocal = 1759218605;
constexpr int ten_thousands_doubling_shift = 13;
static_assert(ten_thousands_doubling_reciprocal ==
              (std::int64_t{1} << (31 + ten_thousands_doubling_shift)) / 10000 + 1);
constexpr std::int16_t tens_doubling_reciprocal = tens_reciprocal / 2;
static_assert(2 * tens_doubling_reciprocal == tens_reciprocal);

// Two values' halves of four digits each, bottom and top side by side in 32-bit lanes: the
// first step for two 64-bit lanes, as answer_digits.hpp's first step leaves them.
inline uint64x2_t two_digit_steps_after_the_first(uint32x4_t fours) {
  const uint16x8_t hundreds = vshrq_n_u16(
      vreinterpretq_u16_s16(vqdmulhq_n_s16(vreinterpretq_s16_u32(fours), hundreds_reciprocal)),
      hundreds_shift + 1);
  const uint32x4_t pairs = vmlaq_n_u32(fours, vreinterpretq_u32_u16(hundreds), hundreds_step);
  const uint16x8_t tens =
      vreinterpretq_u16_s16(vqdmulhq_n_s16(vreinterpretq_s16_u32(pairs), tens_doubling_reciprocal));
  return vreinterpretq_u64_u16(vmlaq_n_u16(vreinterpretq_u16_u32(pairs), tens, tens_step));
}

// Four values v < 10^8 as their eight digits each, one a byte, byte i the digit of 10^i: values
// 0 and 1 in the first register, 2 and 3 in the second.
inline uint64x2x2_t eight_digits(uint32x4_t v) {
  const uint32x4_t tops =
      vshrq_n_u32(vreinterpretq_u32_s32(
                      vqdmulhq_n_s32(vreinterpretq_s32_u32(v), ten_thousands_doubling_reciprocal)),
                  ten_thousands_doubling_shift);
  const uint32x4_t bottoms = vmlsq_n_u32(v, tops, 10000);
  return {two_digit_steps_after_the_first(vzip1q_u32(bottoms, tops)),
          two_digit_steps_after_the_first(vzip2q_u32(bottoms, tops))};
}

// All ones in each lane of the four that is the fallback's.
inline uint32x4_t fallback_lanes(float32x4_t magnitudes) {
  return vmvnq_u32(vcltq_f32(magnitudes, vdupq_n_f32(fallback_from)));
}

// H and L of two millionths, as 32-bit lanes.
struct TwoParts {
  uint32x2_t high;
  uint32x2_t low;
};

inline TwoParts split_two(float32x2_t magnitudes) {
  const float64x2_t two_52 = vdupq_n_f64(0x1p52);
  const float64x2_t millionths =
      vsubq_f64(vaddq_f64(vmulq_f64(vcvt_f64_f32(magnitudes), vdupq_n_f64(1e6)), two_52), two_52);
  const float64x2_t hundred_millions = vdupq_n_f64(1e8);
  const float64x2_t high = vrndmq_f64(vdivq_f64(millionths, hundred_millions));
  const float64x2_t low = vsubq_f64(millionths, vmulq_f64(high, hundred_millions));
  return {vmovn_u64(vcvtq_u64_f64(high)), vmovn_u64(vcvtq_u64_f64(low))};
}

// H and L of lines at to at + 3 from four answers; returns the fallback's lanes among them.
inline uint32x4_t split_four(const float* four, std::size_t at, LineParts& parts) {
  const float32x4_t magnitudes = vabsq_f32(vld1q_f32(four));
  const TwoParts first = split_two(vget_low_f32(magnitudes));
  const TwoParts second = split_two(vget_high_f32(magnitudes));
  vst1q_u32(parts.high.data() + at, vcombine_u32(first.high, second.high));
  vst1q_u32(parts.low.data() + at, vcombine_u32(first.low, second.low));
  return fallback_lanes(magnitudes);
}

// The sixteen bytes' bases (answer_digits.hpp) of H's eight digits and of L's, in each lane.
inline std::uint64_t bases_of(std::size_t from) {
  std::uint64_t bases = 0;
  std::memcpy(&bases, byte_bases.data() + from, sizeof bases);
  return bases;
}

// The powers H and L are compared with for the leading zeros, in registers: as constants, g++ 12
// loaded each from its address in every step.
struct ZeroPowers {
  std::array<uint32x4_t, 4> from_ten;  // 10 to 10^4
  uint32x4_t ten_millions;
};

inline ZeroPowers zero_powers() {
  ZeroPowers powers{{vdupq_n_u32(10), vdupq_n_u32(100), vdupq_n_u32(1000), vdupq_n_u32(10'000)},
                    vdupq_n_u32(10'000'000)};
  for (uint32x4_t& power : powers.from_ten) __asm__("" : "+w"(power));
  __asm__("" : "+w"(powers.ten_millions));
  return powers;
}

// The digits and shuffles of lines at to at + 3, from their H and L and their answers' signs.
//
// The leading zeros of the integer part among its first six digits (10^12 to 10^7), counted from
// H and L rather than from the digits: M's digit of 10^j is a leading zero exactly where M <
// 10^j. For j >= 8 that is H < 10^(j - 8) (M = H * 10^8 + L with L < 10^8, and 10^j is a multiple
// of 10^8), and for j = 7 it is H = 0 with L < 10^7. Each compare gives all ones, -1, where it
// holds, so the sum of the six is minus the count.
inline void digits_of_four(const float* four, std::size_t at, const ZeroPowers& powers,
                           std::uint64_t shuffles_address, LineParts& parts) {
  const uint32x4_t high = vld1q_u32(parts.high.data() + at);
  const uint32x4_t low = vld1q_u32(parts.low.data() + at);
  const uint32x4_t no_high = vceqzq_u32(high);
  uint32x4_t minus_zeros = vandq_u32(no_high, vcltq_u32(low, powers.ten_millions));
  minus_zeros = vaddq_u32(minus_zeros, no_high);
  for (const uint32x4_t power : powers.from_ten) {
    minus_zeros = vaddq_u32(minus_zeros, vcltq_u32(high, power));
  }
  // Each line's LineShuffle, at [negative][zeros].
  const uint32x4_t sign_place = vandq_u32(vcltq_f32(vld1q_f32(four), vdupq_n_f32(minus_below)),
                                          vdupq_n_u32(sizeof(line_shuffles[0])));
  const uint32x4_t place = vmlsq_n_u32(sign_place, minus_zeros, sizeof(LineShuffle));
  const uint64x2_t address = vdupq_n_u64(shuffles_address);
  vst1q_u64(parts.shuffle_addresses.data() + at, vaddw_u32(address, vget_low_u32(place)));
  vst1q_u64(parts.shuffle_addresses.data() + at + 2, vaddw_high_u32(address, place));

  const uint64x2x2_t high_digits = eight_digits(high);
  const uint64x2x2_t low_digits = eight_digits(low);
  const uint8x16_t high_bases = vreinterpretq_u8_u64(vdupq_n_u64(bases_of(0)));
  const uint8x16_t low_bases = vreinterpretq_u8_u64(vdupq_n_u64(bases_of(8)));
  const auto ascii = [](uint64x2_t digits, uint8x16_t bases) {
    return vreinterpretq_u64_u8(vaddq_u8(vreinterpretq_u8_u64(digits), bases));
  };
  // Stored interleaved, H's eight bytes then L's for each line: the lines in their own order.
  auto* const lines = reinterpret_cast<std::uint64_t*>(parts.digits[at].data());
  vst2q_u64(lines, (uint64x2x2_t{ascii(high_digits.val[0], high_bases),
                                 ascii(low_digits.val[0], low_bases)}));
  vst2q_u64(lines + 4, (uint64x2x2_t{ascii(high_digits.val[1], high_bases),
                                     ascii(low_digits.val[1], low_bases)}));
}

// The groups of four that vector_lines::put_lines_by_fours takes.
struct AnswerFours {
  ZeroPowers powers;
  std::uint64_t shuffles_address;

  uint32x4_t split(const float* four, std::size_t at, LineParts& parts) const {
    return split_four(four, at, parts);
  }
  void digits(const float* four, std::size_t at, LineParts& parts) const {
    digits_of_four(four, at, powers, shuffles_address, parts);
  }
  static uint32x4_t none() { return vdupq_n_u32(0); }
  static uint32x4_t either(uint32x4_t a, uint32x4_t b) { return vorrq_u32(a, b); }
  static bool any(uint32x4_t fallback) { return vmaxvq_u32(fallback) != 0; }
};

}  // namespace

char* put_answer_lines(const float* answers, std::size_t count, const PromptAndLead& texts,
                       char* out) {
  const AnswerFours four{
      zero_powers(),
      static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(line_shuffles.data()))};
  return put_lines_by_fours<LinesInOrder>(answers, count, four, registers_of(texts), out);
}

}  // namespace conv::neon

#endif
