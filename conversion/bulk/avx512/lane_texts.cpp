// Eight lane texts (vector/lane_texts.hpp) in one 512-bit register, one 64-bit lane each. Byte
// tables (one permutation each, by the byte's low six bits, for the text's bytes below 0x40) give
// each byte's class code, its digit value and its point; one sum of the codes a lane classifies
// the lane. The point is squeezed out by moving the bytes up to it up by one; the digits are moved
// up until the last is the lane's top byte, so that the bytes below read as leading zeros;
// multiply-add steps give their value n < 10^8; one division in binary64 by 10^k and a conversion
// give the value.
#include "conversion/bulk/avx512/avx512.hpp"
#include "conversion/bulk/avx512/byte_tables.hpp"
#include "conversion/bulk/avx512/masks.hpp"
#include "conversion/bulk/avx512/paired_lanes.hpp"
#include "conversion/bulk/avx512/wide_lanes.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include <bit>

#include "conversion/bulk/vector/lane_texts.hpp"
#include "conversion/bulk/vector/text_groups.hpp"

namespace conv::avx512 {
namespace {

using vector_texts::GroupTaken;

// A text byte's class code, summed over the lane by one byte sum: the digits count in bits 0 to 3
// (at most eight), a leading minus is 16, each point 32 and each other byte 128. A lane of at
// most eight bytes is a number of this kind exactly when its sum is below 64 (no other byte, at
// most one point) and its low four bits are not all zero (a digit).
constexpr unsigned digit_code = 1;
constexpr unsigned minus_code = 16;
constexpr unsigned point_code = 32;
constexpr unsigned other_code = 128;
constexpr long long valid_sums = 63;
constexpr long long digit_counts = 15;

// The code of a byte below 0x40 at the text's first byte (where a sign may stand) or after it.
constexpr unsigned class_code(unsigned byte, bool first) {
  if (byte >= '0' && byte <= '9') return digit_code;
  if (byte == '.') return point_code;
  if (first && byte == '-') return minus_code;
  if (first && byte == '+') return 0;
  return other_code;
}

// The constants of the kernel, in memory and read through a pointer the compiler cannot see
// through: as known values, they would be made anew in registers in every step.
struct TextConstants {
  Lanes codes;        // class codes after the first byte
  Lanes first_codes;  // class codes at the first byte
  Lanes digit_values;
  Lanes points;  // 1 at the point
  Lanes powers;  // 10^0 to 10^7 in binary64
  Lanes text_bits;
  Lanes below_text_bytes;
  Lanes one_each;
  Lanes lane_and_separator_bits;  // in each 32-bit place
  Lanes pair_weights;
  Lanes four_weights;
  Lanes four_digits;
  Lanes two_52;
  Lanes sign_bit;
  Lanes blank;
  Lanes tab;
  Lanes white_space_span;
};

constexpr TextConstants text_constants = {
    byte_table([](unsigned i) { return class_code(i, false); }),
    byte_table([](unsigned i) { return class_code(i, true); }),
    byte_table([](unsigned i) { return i >= '0' && i <= '9' ? i - '0' : 0; }),
    byte_table([](unsigned i) { return i == '.' ? 1u : 0u; }),
    {{std::bit_cast<long long>(1e0), std::bit_cast<long long>(1e1), std::bit_cast<long long>(1e2),
      std::bit_cast<long long>(1e3), std::bit_cast<long long>(1e4), std::bit_cast<long long>(1e5),
      std::bit_cast<long long>(1e6), std::bit_cast<long long>(1e7)}},
    each_lane(static_cast<long long>(0x8080808080808080)),
    each_lane(0x4040404040404040),
    each_lane(1),
    each_lane(vector_texts::lane_and_separator_bits_twice),
    each_lane(vector_texts::pair_weights),
    each_lane(vector_texts::four_weights),
    each_lane(vector_texts::four_digits),
    each_lane(std::bit_cast<long long>(0x1p52)),
    each_lane(static_cast<long long>(0x8000000000000000)),
    each_lane(' '),
    each_lane('\t'),
    each_lane('\r' - '\t' + 1)};

// A group's eight lanes as loaded.
struct LoadedLanes {
  __m512i bytes;           // the eight bytes after each text's separator
  __m512i bits_past_text;  // 64 - 8 * length, or 64 or more for no text (lane_texts.hpp)
  __m512i text_tops;       // 0x80 in each byte of the text: the code of a byte the tables miss
  __mmask64 in_text;       // the text's bytes
};

// ends[0] is the end before the first of the eight texts, ends[1] to ends[8] their own ends.
CONV_AVX512_TARGET inline LoadedLanes load_lanes(const TextConstants& constants, const char* begin,
                                                 const std::uint32_t* ends) {
  using vector_texts::eight_bytes_at;
  const __m256i previous = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends));
  const __m256i own = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends + 1));
  const __m512i bytes =
      _mm512_set_epi64(eight_bytes_at(begin + ends[7] + 1), eight_bytes_at(begin + ends[6] + 1),
                       eight_bytes_at(begin + ends[5] + 1), eight_bytes_at(begin + ends[4] + 1),
                       eight_bytes_at(begin + ends[3] + 1), eight_bytes_at(begin + ends[2] + 1),
                       eight_bytes_at(begin + ends[1] + 1), eight_bytes_at(begin + ends[0] + 1));
  const __m512i bits_past_text = _mm512_maskz_cvtepu32_epi64(
      every_lane, _mm256_sub_epi32(_mm256_load_si256(reinterpret_cast<const __m256i*>(
                                       constants.lane_and_separator_bits.lane)),
                                   _mm256_slli_epi32(_mm256_sub_epi32(own, previous), 3)));
  const __m512i text_tops =
      _mm512_maskz_srlv_epi64(every_lane, load(constants.text_bits), bits_past_text);
  return {bytes, bits_past_text, text_tops, _mm512_movepi8_mask(text_tops)};
}

// The text's bytes that the tables see, and each lane's sum of its class codes.
struct LaneClasses {
  __mmask64 table_bytes;
  __m512i sums;
};

CONV_AVX512_TARGET inline LaneClasses classify(const TextConstants& constants,
                                               const LoadedLanes& lanes) {
  const __mmask64 table_bytes =
      _mm512_mask_cmplt_epu8_mask(lanes.in_text, lanes.bytes, load(constants.below_text_bytes));
  const __mmask64 first_bytes = _kand_mask64(table_bytes, _cvtu64_mask64(0x0101'0101'0101'0101));
  const __m512i codes =
      _mm512_mask_permutexvar_epi8(_mm512_mask_permutexvar_epi8(lanes.text_tops, table_bytes,
                                                                lanes.bytes, load(constants.codes)),
                                   first_bytes, lanes.bytes, load(constants.first_codes));
  return {table_bytes, _mm512_sad_epu8(codes, _mm512_setzero_si512())};
}

// The lanes whose separator is white space (a tab, a line feed, a vertical tab, a form feed, a
// carriage return, 0x09 to 0x0D, or a blank): the reader skips no other byte up to 0x20, though
// each ends the text before.
CONV_AVX512_TARGET inline __mmask8 after_white_space(const TextConstants& constants,
                                                     const char* begin, const std::uint32_t* ends) {
  const auto separator = [&](int lane) { return static_cast<unsigned char>(begin[ends[lane]]); };
  const __m512i separators =
      _mm512_set_epi64(separator(7), separator(6), separator(5), separator(4), separator(3),
                       separator(2), separator(1), separator(0));
  return static_cast<__mmask8>(
      _mm512_cmpeq_epi64_mask(separators, load(constants.blank)) |
      _mm512_cmplt_epu64_mask(_mm512_sub_epi64(separators, load(constants.tab)),
                              load(constants.white_space_span)));
}

// Each lane's digits with the point squeezed out, and k, the text's bytes after the point.
struct Digits {
  __m512i aligned;  // the last digit in the top byte, the first the most significant
  __m512i k;
};

CONV_AVX512_TARGET inline Digits squeeze_out_point(const TextConstants& constants,
                                                   const LoadedLanes& lanes,
                                                   const LaneClasses& classes,
                                                   __mmask8 with_point) {
  const __m512i digit_values =
      _mm512_maskz_permutexvar_epi8(classes.table_bytes, lanes.bytes, load(constants.digit_values));
  const __m512i point =
      _mm512_maskz_permutexvar_epi8(classes.table_bytes, lanes.bytes, load(constants.points));
  // The bytes up to the point take the bytes below them (the lowest a zero): those bytes are
  // 1 << 8 * (p + 1) less one for the point at p (all eight for p = 7, where the shift leaves
  // nothing).
  const __m512i up_to_point = _mm512_maskz_sub_epi64(
      with_point, _mm512_maskz_slli_epi64(every_lane, point, 8), load(constants.one_each));
  const __m512i squeezed =
      _mm512_ternarylogic_epi64(up_to_point, _mm512_maskz_slli_epi64(every_lane, digit_values, 8),
                                digit_values, 0xCA);  // a ? b : c
  // k: the text bytes after the point, 0x80 each, summed per lane.
  const __m512i after_point = _mm512_maskz_andnot_epi64(with_point, up_to_point, lanes.text_tops);
  return {
      _mm512_maskz_sllv_epi64(every_lane, squeezed, lanes.bits_past_text),
      _mm512_maskz_srli_epi64(every_lane, _mm512_sad_epu8(after_point, _mm512_setzero_si512()), 7)};
}

// n from the aligned digits, by vector_texts' three multiply-add steps.
CONV_AVX512_TARGET inline __m512i digits_value(const TextConstants& constants, __m512i aligned) {
  return eight_digits_value(aligned, constants.pair_weights, constants.four_weights,
                            constants.four_digits);
}

// n / 10^k, negated in the lanes of `with_minus`, to out[0] to out[7].
CONV_AVX512_TARGET inline void put_values(const TextConstants& constants, __m512i n, __m512i k,
                                          __mmask8 with_minus, float* out) {
  const __m512d divisor =
      _mm512_maskz_permutexvar_pd(every_lane, k, _mm512_castsi512_pd(load(constants.powers)));
  // n < 2^52 as a double: its bits under the exponent of 2^52, less 2^52; both steps exact.
  const __m512d two_52 = _mm512_castsi512_pd(load(constants.two_52));
  const __m512d numerator =
      _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(n, load(constants.two_52))), two_52);
  const __m512i quotient = _mm512_castpd_si512(_mm512_div_pd(numerator, divisor));
  _mm256_storeu_ps(out, _mm512_maskz_cvtpd_ps(every_lane, _mm512_castsi512_pd(_mm512_mask_xor_epi64(
                                                              quotient, with_minus, quotient,
                                                              load(constants.sign_bit)))));
}

// A bit for each lane that the taken ones stop before: each declined lane, and the lane after a
// zero; the lowest of them is the count taken.
CONV_AVX512_TARGET inline unsigned stop_lanes(__mmask8 taken, __m512i n) {
  const auto zero_lanes = static_cast<unsigned>(_mm512_testn_epi64_mask(n, n));
  return (~static_cast<unsigned>(taken) & 0xFF) | zero_lanes << 1;
}

template <bool known_white_space>
CONV_AVX512_TARGET inline GroupTaken read_eight_texts(const TextConstants& constants,
                                                      const char* begin, const std::uint32_t* ends,
                                                      float* out) {
  const LoadedLanes lanes = load_lanes(constants, begin, ends);
  const LaneClasses classes = classify(constants, lanes);
  __mmask8 white_space = every_lane;
  if constexpr (!known_white_space) white_space = after_white_space(constants, begin, ends);
  // A lane text where its sum says one (class_code) after white space.
  const __mmask8 taken = _mm512_mask_testn_epi64_mask(
      _mm512_mask_test_epi64_mask(white_space, classes.sums, _mm512_set1_epi64(digit_counts)),
      classes.sums, _mm512_set1_epi64(~valid_sums));
  const __mmask8 with_point = _mm512_test_epi64_mask(classes.sums, _mm512_set1_epi64(point_code));
  const __mmask8 with_minus = _mm512_test_epi64_mask(classes.sums, _mm512_set1_epi64(minus_code));
  const Digits digits = squeeze_out_point(constants, lanes, classes, with_point);
  const __m512i n = digits_value(constants, digits.aligned);
  put_values(constants, n, digits.k, with_minus, out);
  // The lanes up to the first declined one, and up to and with the first zero among them; whether
  // any stops by one compare into a mask (every lane taken, none of them zero).
  const bool all_taken_none_zero = _mm512_mask_test_epi64_mask(taken, n, n) == every_lane;
  return {static_cast<unsigned>(__builtin_ctz(stop_lanes(taken, n) | 0x100)), !all_taken_none_zero};
}

// Whether no byte in [begin, begin + size) is a control byte other than white space (0x00 to
// 0x08, 0x0E to 0x1F), for size >= 64: 64 bytes at a time, the last 64 overlapping the ones
// before.
CONV_AVX512_TARGET inline bool no_other_control_bytes(const char* begin, std::size_t size) {
  const __m512i nine = _mm512_set1_epi8(9);
  const __m512i shift_out = _mm512_set1_epi8(0x0E);
  const __m512i span = _mm512_set1_epi8(0x20 - 0x0E);
  const auto other_control = [&](std::size_t at) CONV_AVX512_TARGET {
    const __m512i bytes = _mm512_loadu_si512(begin + at);
    return _kor_mask64(_mm512_cmplt_epu8_mask(bytes, nine),
                       _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, shift_out), span));
  };
  __mmask64 found = other_control(size - 64);
  for (std::size_t at = 0; at + 64 < size; at += 64) {
    found = _kor_mask64(found, other_control(at));
  }
  return _cvtmask64_u64(found) == 0;
}

// The kernel that vector_texts::read_lane_texts_in_groups takes eight texts at a time with.
struct EightTexts {
  static constexpr std::size_t width = 8;
  static constexpr std::size_t check_bytes = 64;
  static constexpr std::size_t paired_width = 8;
  const TextConstants& constants;
  const paired::Constants& paired_constants;
  const wide::Constants& wide_constants;

  template <bool known_white_space>
  CONV_AVX512_TARGET GroupTaken read_group(const char* begin, const std::uint32_t* ends,
                                           float* out) const {
    return read_eight_texts<known_white_space>(constants, begin, ends, out);
  }
  template <bool known_white_space>
  CONV_AVX512_TARGET vector_texts::WideGroup read_paired_group(const char* begin,
                                                               const std::uint32_t* ends,
                                                               float* out) const {
    __mmask8 white_space = every_lane;
    if constexpr (!known_white_space) white_space = after_white_space(constants, begin, ends);
    return read_eight_paired_texts<known_white_space>(paired_constants, begin, ends, white_space,
                                                      out);
  }
  template <bool known_white_space>
  CONV_AVX512_TARGET vector_texts::WideGroup read_wide_group(const char* begin,
                                                             const std::uint32_t* ends,
                                                             float* out) const {
    return read_four_wide_texts<known_white_space>(wide_constants, begin, ends, out);
  }
  CONV_AVX512_TARGET bool no_other_control_bytes(const char* bytes, std::size_t size) const {
    return avx512::no_other_control_bytes(bytes, size);
  }
};

}  // namespace

CONV_AVX512_TARGET std::size_t read_lane_texts(const char* begin, const std::uint32_t* ends,
                                               std::size_t count, float* values) {
  const TextConstants* constants = &text_constants;
  __asm__("" : "+r"(constants));
  return vector_texts::read_lane_texts_in_groups(
      EightTexts{*constants, paired_lane_constants(), wide_lane_constants()}, begin, ends, count,
      values);
}

}  // namespace conv::avx512

#endif
