// Four lane texts (vector/lane_texts.hpp) in one 256-bit register, one 64-bit lane each. Byte
// compares find the digits, the point and the sign; the point is squeezed out by moving the bytes
// before it up by one; the digits are moved up until the last is the lane's top byte, so that the
// bytes below read as leading zeros; multiply-add steps give their value n < 10^8; one division
// in binary64 by 10^k and a conversion give the value.
#include "conversion/bulk/avx2/avx2.hpp"
#include "conversion/bulk/avx2/paired_lanes.hpp"
#include "conversion/bulk/avx2/wide_lanes.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include <bit>

#include "conversion/bulk/vector/lane_texts.hpp"
#include "conversion/bulk/vector/text_groups.hpp"

namespace conv::avx2 {
namespace {

using vector_texts::bytes_of;
using vector_texts::each_lane;
using vector_texts::GroupTaken;

// The constants of the kernel, in memory and read through a pointer the compiler cannot see
// through: as known values, they would be made anew in registers in every step.
struct TextConstants {
  __m256i one_each;
  __m256i zero_chars;
  __m256i nines;
  __m256i first_byte;
  __m256i minus_chars;
  __m256i plus_chars;
  __m256i point_chars;
  __m256i tab_chars;
  __m256i blank_chars;
  __m256i white_space_span;
  __m256i low_bits;
  __m256i all_ones;
  __m256i lane_and_separator_bits;  // in each 32-bit place
  __m256i power_tops;               // the top 32 bits of 10^0 to 10^7 in binary64
  __m256i pair_weights;
  __m256i four_weights;
  __m256i four_digits;
  __m256i two_52;
};

constexpr long long top_of(double power) {
  return static_cast<long long>(std::bit_cast<unsigned long long>(power) >> 32);
}

alignas(32) constexpr TextConstants text_constants = {
    each_lane(1),
    each_lane(bytes_of('0')),
    each_lane(bytes_of(9)),
    each_lane(0xFF),
    each_lane(bytes_of('-')),
    each_lane(bytes_of('+')),
    each_lane(bytes_of('.')),
    each_lane(bytes_of('\t')),
    each_lane(bytes_of(' ')),
    each_lane(bytes_of('\r' - '\t')),
    each_lane(bytes_of(1)),
    each_lane(-1),
    each_lane(vector_texts::lane_and_separator_bits_twice),
    {top_of(1e0) | top_of(1e1) << 32, top_of(1e2) | top_of(1e3) << 32,
     top_of(1e4) | top_of(1e5) << 32, top_of(1e6) | top_of(1e7) << 32},
    each_lane(vector_texts::pair_weights),
    each_lane(vector_texts::four_weights),
    each_lane(vector_texts::four_digits),
    each_lane(std::bit_cast<long long>(0x1p52))};

// A group's four lanes as loaded.
struct Lanes {
  __m256i bytes;           // the eight bytes after each text's separator
  __m256i bits_past_text;  // 64 - 8 * length, or 64 or more for no text (lane_texts.hpp)
  __m256i in_text;         // 0xFF in each byte of the text
};

// ends[0] is the end before the first of the four texts, ends[1] to ends[4] their own ends.
CONV_AVX2_TARGET inline Lanes load_lanes(const TextConstants& constants, const char* begin,
                                         const std::uint32_t* ends) {
  using vector_texts::eight_bytes_at;
  const __m256i bytes =
      _mm256_set_epi64x(eight_bytes_at(begin + ends[3] + 1), eight_bytes_at(begin + ends[2] + 1),
                        eight_bytes_at(begin + ends[1] + 1), eight_bytes_at(begin + ends[0] + 1));
  const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends));
  const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + 1));
  const __m256i bits_past_text =
      _mm256_cvtepu32_epi64(_mm_sub_epi32(_mm256_castsi256_si128(constants.lane_and_separator_bits),
                                          _mm_slli_epi32(_mm_sub_epi32(own, previous), 3)));
  return {bytes, bits_past_text, _mm256_srlv_epi64(constants.all_ones, bits_past_text)};
}

// What each byte of a lane is.
struct ByteClasses {
  __m256i digits;       // each byte less '0'
  __m256i is_digit;     // 0xFF at a digit, in the text or past it
  __m256i text_digits;  // 0xFF at a digit of the text
  __m256i minus;        // 0xFF at a minus; only the first byte's counts, as the sign
  __m256i is_sign;      // 0xFF at a first byte of '-' or '+'
  __m256i point;        // 0xFF at a point of the text
  __m256i point_bits;   // 1 at a point of the text
};

CONV_AVX2_TARGET inline ByteClasses classify(const TextConstants& constants, const Lanes& lanes) {
  const __m256i digits = _mm256_sub_epi8(lanes.bytes, constants.zero_chars);
  const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(digits, constants.nines), digits);
  const __m256i minus = _mm256_cmpeq_epi8(lanes.bytes, constants.minus_chars);
  const __m256i is_sign =
      _mm256_and_si256(_mm256_or_si256(minus, _mm256_cmpeq_epi8(lanes.bytes, constants.plus_chars)),
                       constants.first_byte);
  const __m256i point =
      _mm256_and_si256(_mm256_cmpeq_epi8(lanes.bytes, constants.point_chars), lanes.in_text);
  return {.digits = digits,
          .is_digit = is_digit,
          .text_digits = _mm256_and_si256(is_digit, lanes.in_text),
          .minus = minus,
          .is_sign = is_sign,
          .point = point,
          .point_bits = _mm256_and_si256(point, constants.low_bits)};
}

// All ones in each lane whose separator is white space (a tab, a line feed, a vertical tab, a
// form feed, a carriage return, 0x09 to 0x0D, or a blank): the reader skips no other byte up to
// 0x20, though each ends the text before.
CONV_AVX2_TARGET inline __m256i after_white_space(const TextConstants& constants, const char* begin,
                                                  const std::uint32_t* ends) {
  const __m256i separators =
      _mm256_set_epi64x(begin[ends[3]], begin[ends[2]], begin[ends[1]], begin[ends[0]]);
  const __m256i past_tab = _mm256_sub_epi8(separators, constants.tab_chars);
  const __m256i white_space = _mm256_and_si256(
      _mm256_or_si256(
          _mm256_cmpeq_epi8(separators, constants.blank_chars),
          _mm256_cmpeq_epi8(_mm256_min_epu8(past_tab, constants.white_space_span), past_tab)),
      constants.first_byte);
  return _mm256_xor_si256(_mm256_cmpeq_epi64(white_space, _mm256_setzero_si256()),
                          constants.all_ones);
}

// All ones in each lane that is a lane text, given that it follows white space where
// `white_space` is all ones: every text byte a digit, the point or a leading sign, at most one
// point, and at least one digit.
CONV_AVX2_TARGET inline __m256i lane_texts(const TextConstants& constants, const Lanes& lanes,
                                           const ByteClasses& classes, __m256i white_space) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i second_point = _mm256_and_si256(
      classes.point_bits, _mm256_sub_epi64(classes.point_bits, constants.one_each));
  const __m256i other_bytes = _mm256_andnot_si256(
      _mm256_or_si256(_mm256_or_si256(classes.is_digit, classes.point), classes.is_sign),
      lanes.in_text);
  const __m256i no_digit = _mm256_cmpeq_epi64(classes.text_digits, zero);
  return _mm256_and_si256(
      white_space,
      _mm256_andnot_si256(no_digit,
                          _mm256_cmpeq_epi64(_mm256_or_si256(other_bytes, second_point), zero)));
}

// Each lane's digits with the point squeezed out: the bytes below the point move up by one, over
// it.
struct Digits {
  __m256i aligned;      // the last digit in the top byte, the first the most significant
  __m256i no_point;     // all ones in a lane without a point
  __m256i below_point;  // 0xFF in each byte below the point
};

CONV_AVX2_TARGET inline Digits squeeze_out_point(const TextConstants& constants, const Lanes& lanes,
                                                 const ByteClasses& classes) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i no_point = _mm256_cmpeq_epi64(classes.point_bits, zero);
  const __m256i lowest_point =
      _mm256_and_si256(classes.point_bits, _mm256_sub_epi64(zero, classes.point_bits));
  const __m256i below_point =
      _mm256_andnot_si256(no_point, _mm256_sub_epi64(lowest_point, constants.one_each));
  const __m256i digit_values = _mm256_and_si256(classes.digits, classes.text_digits);
  const __m256i squeezed =
      _mm256_or_si256(_mm256_slli_epi64(_mm256_and_si256(digit_values, below_point), 8),
                      _mm256_andnot_si256(below_point, digit_values));
  return {_mm256_sllv_epi64(squeezed, lanes.bits_past_text), no_point, below_point};
}

// k: the text's bytes after the point, summed per lane.
CONV_AVX2_TARGET inline __m256i decimals(const TextConstants& constants, const Lanes& lanes,
                                         const ByteClasses& classes, const Digits& digits) {
  const __m256i after_point = _mm256_andnot_si256(
      digits.no_point,
      _mm256_andnot_si256(_mm256_or_si256(digits.below_point, classes.point), lanes.in_text));
  return _mm256_sad_epu8(_mm256_and_si256(after_point, constants.low_bits), _mm256_setzero_si256());
}

// n from the aligned digits, by vector_texts' three multiply-add steps.
CONV_AVX2_TARGET inline __m256i digits_value(const TextConstants& constants, __m256i aligned) {
  const __m256i pairs = _mm256_maddubs_epi16(aligned, constants.pair_weights);
  const __m256i fours = _mm256_madd_epi16(pairs, constants.four_weights);
  return _mm256_add_epi64(_mm256_mul_epu32(fours, constants.four_digits),
                          _mm256_srli_epi64(fours, 32));
}

// n / 10^k, with the sign of a leading minus, to out[0] to out[3].
CONV_AVX2_TARGET inline void put_values(const TextConstants& constants, __m256i n, __m256i k,
                                        __m256i minus, float* out) {
  // 10^k for k <= 7 has at most 24 significant bits (10^7 < 2^24), so its low 32 bits in binary64
  // are zero and the table of its top 32 bits is one register: each lane's k (in its low 32 bits)
  // picks its power's top, which a shift puts in place.
  const __m256d divisor = _mm256_castsi256_pd(
      _mm256_slli_epi64(_mm256_permutevar8x32_epi32(constants.power_tops, k), 32));
  // n < 2^52 as a double: its bits under the exponent of 2^52, less 2^52; both steps exact.
  const __m256d numerator = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(n, constants.two_52)),
                                          _mm256_castsi256_pd(constants.two_52));
  // The first byte's minus, as the lane's top bit.
  const __m256d sign = _mm256_castsi256_pd(_mm256_slli_epi64(minus, 63));
  _mm_storeu_ps(out, _mm256_cvtpd_ps(_mm256_xor_pd(_mm256_div_pd(numerator, divisor), sign)));
}

// A bit for each lane that the taken ones stop before: each declined lane, and the lane after a
// zero; the lowest of them is the count taken.
CONV_AVX2_TARGET inline unsigned stop_lanes(__m256i taken, __m256i n) {
  const auto taken_lanes = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(taken)));
  const auto zero_lanes = static_cast<unsigned>(
      _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(n, _mm256_setzero_si256()))));
  return (~taken_lanes & 0xF) | zero_lanes << 1;
}

template <bool known_white_space>
CONV_AVX2_TARGET inline GroupTaken read_four_texts(const TextConstants& constants,
                                                   const char* begin, const std::uint32_t* ends,
                                                   float* out) {
  const Lanes lanes = load_lanes(constants, begin, ends);
  const ByteClasses classes = classify(constants, lanes);
  __m256i white_space = constants.all_ones;
  if constexpr (!known_white_space) white_space = after_white_space(constants, begin, ends);
  const __m256i taken = lane_texts(constants, lanes, classes, white_space);
  const Digits digits = squeeze_out_point(constants, lanes, classes);
  const __m256i n = digits_value(constants, digits.aligned);
  put_values(constants, n, decimals(constants, lanes, classes, digits), classes.minus, out);
  // The lanes up to the first declined one, and up to and with the first zero among them. Made
  // here rather than returned from a helper of its own: returned through one more function, g++ 12
  // kept the pair in memory, and the loop over whole groups took six more instructions a group.
  const unsigned stops = stop_lanes(taken, n);
  return {static_cast<unsigned>(__builtin_ctz(stops | 0x10)), stops != 0};
}

// Whether no byte in [begin, begin + size) is a control byte other than white space (0x00 to
// 0x08, 0x0E to 0x1F), for size >= 32: 32 bytes at a time, the last 32 overlapping the ones
// before.
CONV_AVX2_TARGET inline bool no_other_control_bytes(const char* begin, std::size_t size) {
  const __m256i eight = _mm256_set1_epi8(8);
  const __m256i shift_out = _mm256_set1_epi8(0x0E);
  const __m256i span = _mm256_set1_epi8(0x1F - 0x0E);
  const auto other_control = [&](std::size_t at) CONV_AVX2_TARGET {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + at));
    const __m256i shifted = _mm256_sub_epi8(bytes, shift_out);
    return _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(bytes, eight), bytes),
                           _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, span), shifted));
  };
  __m256i found = other_control(size - 32);
  for (std::size_t at = 0; at + 32 < size; at += 32) {
    found = _mm256_or_si256(found, other_control(at));
  }
  return _mm256_testz_si256(found, found) != 0;
}

// The kernel that vector_texts::read_lane_texts_in_groups takes four texts at a time with.
struct FourTexts {
  static constexpr std::size_t width = 4;
  static constexpr std::size_t check_bytes = 32;
  static constexpr std::size_t paired_width = 4;
  const TextConstants& constants;
  const paired::Constants& paired_constants;
  const wide::WideLaneConstants& wide_constants;

  template <bool known_white_space>
  CONV_AVX2_TARGET GroupTaken read_group(const char* begin, const std::uint32_t* ends,
                                         float* out) const {
    return read_four_texts<known_white_space>(constants, begin, ends, out);
  }
  template <bool known_white_space>
  CONV_AVX2_TARGET vector_texts::WideGroup read_paired_group(const char* begin,
                                                             const std::uint32_t* ends,
                                                             float* out) const {
    __m256i white_space = constants.all_ones;
    if constexpr (!known_white_space) white_space = after_white_space(constants, begin, ends);
    return read_four_paired_texts<known_white_space>(paired_constants, begin, ends, white_space,
                                                     out);
  }
  template <bool known_white_space>
  CONV_AVX2_TARGET vector_texts::WideGroup read_wide_group(const char* begin,
                                                           const std::uint32_t* ends,
                                                           float* out) const {
    return read_four_wide_texts<known_white_space>(wide_constants, begin, ends, out);
  }
  CONV_AVX2_TARGET bool no_other_control_bytes(const char* bytes, std::size_t size) const {
    return avx2::no_other_control_bytes(bytes, size);
  }
};

}  // namespace

CONV_AVX2_TARGET std::size_t read_lane_texts(const char* begin, const std::uint32_t* ends,
                                             std::size_t count, float* values) {
  const TextConstants* constants = &text_constants;
  __asm__("" : "+r"(constants));
  return vector_texts::read_lane_texts_in_groups(
      FourTexts{*constants, paired_lane_constants(), wide_lane_constants()}, begin, ends, count,
      values);
}

}  // namespace conv::avx2

#endif
