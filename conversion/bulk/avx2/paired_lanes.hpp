// The avx2 kind's paired lanes: four texts of up to 16 bytes a step, each in a pair of 64-bit lanes
// of two registers, its first eight bytes in one and the next eight in the other, as the avx512
// kind's paired lanes hold eight (avx512/paired_lanes.hpp, whose argument this kernel follows step
// by step). Byte compares find the digits, the point, the sign, the exponent's marker and the white
// space before the number; each byte's class code, summed over both halves by byte sums, classifies
// the text; each half's point is squeezed out and its digits moved up until its last is the lane's
// top byte; n = first * 10^d + second, for d the second half's bytes but its point; one division
// by 10^k, or with an exponent one product or quotient by 10^|q|.
//
// Promise: read_four_paired_texts gives, for each of its four texts, the value short_text_value
// (reading/short_text.hpp) gives it, or declines it; it marks the declined texts and the zeros.
// 16 bytes must be readable from the byte after each separator.
#pragma once

#include <cstdint>

#include "conversion/bulk/vector/lane_texts.hpp"
#include "conversion/bulk/vector/targets.hpp"
#include "conversion/bulk/vector/text_groups.hpp"
#include "conversion/bulk/vector/wide_lanes.hpp"
#include "conversion/reading/short_decimal.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

namespace conv::avx2 {
namespace paired {

using vector_texts::bytes_of;
using vector_texts::each_lane;

// A text byte's class code, summed over both halves, as in the avx512 kind's paired lanes: the
// digits count in bits 0 to 4 (at most 16), a minus at the number's first byte is 32, each point
// 64 and each other byte 128; the white space before the number is 0. A text is of this kind
// exactly when its sum is below 128 and its low five bits are not all zero.
constexpr long long digit_code = 1;
constexpr long long minus_code = 32;
constexpr long long point_code = 64;
constexpr long long other_code = 128;
constexpr long long digit_counts = 31;
// The bytes from an exponent's marker on: the marker, a sign and two digits.
constexpr long long longest_exponent = 4;
static_assert(16 * digit_code < minus_code && minus_code < point_code &&
              point_code + point_code == other_code);

constexpr long long dwords(long long value) {
  return value * 0x1'0000'0001LL;
}

// 10^0 to 10^7 as eight 32-bit places.
CONV_AVX2_TARGET constexpr __m256i integer_powers() {
  unsigned long long places[4] = {};
  unsigned long long power = 1;
  for (unsigned i = 0; i < 8; ++i, power *= 10) places[i / 2] |= power << (32 * (i % 2));
  return __m256i{static_cast<long long>(places[0]), static_cast<long long>(places[1]),
                 static_cast<long long>(places[2]), static_cast<long long>(places[3])};
}

// The constants, in memory and read through a pointer the compiler cannot see through (as known
// values, they would be made anew in registers in every step).
struct Constants {
  __m256i zero_chars;
  __m256i nines;
  __m256i point_chars;
  __m256i minus_chars;
  __m256i plus_chars;
  __m256i separator_top;
  __m256i blank_chars;
  __m256i tab_chars;
  __m256i white_space_span;  // '\r' - '\t'
  __m256i lane_lows;         // 0xFF at each lane's first byte
  __m256i digit_codes;       // each code in every byte (the digit's is 1)
  __m256i minus_codes;
  __m256i point_codes;
  __m256i other_codes;
  __m256i text_tops;  // 0x80 in every byte
  __m256i all_ones;
  __m256i one_each;
  __m256i digit_counts;
  __m256i valid_sums;        // 128: every valid sum is below it
  __m256i minus_sum;         // minus_code in each lane
  __m256i first_bits_from;   // 72 dwords: 64 - 8 * (d - 1), for d = end less end
  __m256i second_bits_from;  // 136 dwords: 64 - 8 * (d - 9)
  __m256i lane_bits;         // 64 dwords
  __m256i shortest_d;        // 1 dword: d of a text is above it
  __m256i longest_d;         // 18 dwords: and below this
  __m256i eights;            // 8 in each lane: a second half of eight digits
  __m256i integer_powers;    // 10^0 to 10^7 in 32-bit places
  __m256i hundred_millions;  // 10^8 in each lane
  __m256i pair_weights;
  __m256i four_weights;
  __m256i four_digits;
  __m256i below_two_52;  // 2^52 - 1
  __m256i two_52;        // as a double
  __m256i lower_case;
  __m256i marker_chars;
  __m256i ones;              // 1 in every byte
  __m256i lane_bit_count;    // 64 in each lane
  __m256i exponent_others;   // the bits of an exponent's sum but its digits' and its minus'
  __m256i three;             // above an exponent's digit count
  __m256i exponent_weights;  // 10 and 1 at each lane's bytes 6 and 7
  __m256i lowest_q;          // -22 - 1
  __m256i highest_q;         // 22 - 4 + 1
  __m256i doubles_one;       // 1.0 in each lane
};

alignas(32) inline constexpr Constants constants = {
    each_lane(bytes_of('0')),
    each_lane(bytes_of(9)),
    each_lane(bytes_of('.')),
    each_lane(bytes_of('-')),
    each_lane(bytes_of('+')),
    each_lane(bytes_of(0x20)),
    each_lane(bytes_of(' ')),
    each_lane(bytes_of('\t')),
    each_lane(bytes_of('\r' - '\t')),
    each_lane(0xFF),
    each_lane(bytes_of(digit_code)),
    each_lane(bytes_of(minus_code)),
    each_lane(bytes_of(point_code)),
    each_lane(bytes_of(static_cast<char>(other_code))),
    each_lane(bytes_of(static_cast<char>(0x80))),
    each_lane(-1),
    each_lane(1),
    each_lane(digit_counts),
    each_lane(other_code),
    each_lane(minus_code),
    each_lane(dwords(72)),
    each_lane(dwords(136)),
    each_lane(dwords(64)),
    each_lane(dwords(1)),
    each_lane(dwords(vector_texts::wide_text_bytes + 2)),
    each_lane(8),
    integer_powers(),
    each_lane(100'000'000),
    each_lane(vector_texts::pair_weights),
    each_lane(vector_texts::four_weights),
    each_lane(vector_texts::four_digits),
    each_lane((1LL << 52) - 1),
    each_lane(std::bit_cast<long long>(0x1p52)),
    each_lane(bytes_of(0x20)),
    each_lane(bytes_of('e')),
    each_lane(bytes_of(1)),
    each_lane(64),
    each_lane(~(digit_counts | minus_code)),
    each_lane(3),
    each_lane(0x010A'0000'0000'0000),
    each_lane(-exact_binary64_power_limit - 1),
    each_lane(exact_binary64_power_limit - longest_exponent + 1),
    each_lane(std::bit_cast<long long>(1.0)),
};

// 0xFF in each byte where a <= b, unsigned.
CONV_AVX2_TARGET inline __m256i at_most(__m256i a, __m256i b) {
  return _mm256_cmpeq_epi8(_mm256_min_epu8(a, b), a);
}

// One half of each of the four texts.
struct Half {
  __m256i bytes;
  __m256i bits_past_text;  // 64 - 8 * the half's length: 64 for an empty half
  __m256i in_text;         // 0xFF in each byte of the text
  __m256i separators;      // 0xFF at each byte of the text of 0x20 or below
  __m256i digits;          // 0xFF at each digit of the text
  __m256i digit_values;    // each digit's value, 0 elsewhere
  __m256i points;          // 0xFF at each point of the text
};

// The half's bytes, and 64 - 8 * its length in 32 bits (0 to 64).
CONV_AVX2_TARGET inline Half half_of(const Constants& c, __m256i bytes, __m128i bits_past) {
  const __m256i bits_past_text = _mm256_cvtepu32_epi64(bits_past);
  const __m256i in_text = _mm256_srlv_epi64(c.all_ones, bits_past_text);
  const __m256i less_zero = _mm256_sub_epi8(bytes, c.zero_chars);
  const __m256i digits = _mm256_and_si256(at_most(less_zero, c.nines), in_text);
  return {bytes,
          bits_past_text,
          in_text,
          _mm256_and_si256(at_most(bytes, c.separator_top), in_text),
          digits,
          _mm256_and_si256(less_zero, digits),
          _mm256_and_si256(_mm256_cmpeq_epi8(bytes, c.point_chars), in_text)};
}

// Each byte's class code, for `signs` (0xFF at a sign at the number's first byte) and `minus` (at
// a minus there): every text byte that is not a digit, the point, white space or such a sign is
// another.
CONV_AVX2_TARGET inline __m256i codes_of(const Constants& c, const Half& half, __m256i signs,
                                         __m256i minus) {
  const __m256i others =
      _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(half.digits, half.points),
                                          _mm256_or_si256(half.separators, signs)),
                          half.in_text);
  return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(half.digits, c.digit_codes),
                                         _mm256_and_si256(half.points, c.point_codes)),
                         _mm256_or_si256(_mm256_and_si256(minus, c.minus_codes),
                                         _mm256_and_si256(others, c.other_codes)));
}

// A half's digits with the point squeezed out (where it holds the point), moved up until its last
// is the lane's top byte: the bytes below the point move up by one, over it. With an exponent,
// its bytes (from_marker) count as zeros here, and its digits (after_marker) are moved up the same
// way on their own.
struct HalfDigits {
  __m256i aligned;
  __m256i after_point;  // 0x80 in each text byte after the point, in the lanes that hold it
  __m256i with_point;   // all ones in the lanes that hold it
  __m256i exponent_aligned;
};

template <bool exponents>
CONV_AVX2_TARGET inline HalfDigits half_digits(const Constants& c, const Half& half,
                                               __m256i from_marker, __m256i after_marker) {
  // 1 << 8p for the point at p (one at most in a taken text); the bytes below it are that less 1.
  const __m256i point_bits = _mm256_and_si256(half.points, c.ones);
  const __m256i with_point =
      _mm256_xor_si256(_mm256_cmpeq_epi64(point_bits, _mm256_setzero_si256()), c.all_ones);
  const __m256i below_point =
      _mm256_and_si256(with_point, _mm256_sub_epi64(point_bits, c.one_each));
  const __m256i digit_values =
      exponents ? _mm256_andnot_si256(from_marker, half.digit_values) : half.digit_values;
  const __m256i squeezed =
      _mm256_or_si256(_mm256_slli_epi64(_mm256_and_si256(digit_values, below_point), 8),
                      _mm256_andnot_si256(below_point, digit_values));
  const __m256i after_point = _mm256_andnot_si256(
      _mm256_or_si256(below_point, half.points),
      _mm256_and_si256(half.in_text, _mm256_and_si256(with_point, c.text_tops)));
  __m256i exponent_aligned = _mm256_setzero_si256();
  if constexpr (exponents) {
    exponent_aligned =
        _mm256_sllv_epi64(_mm256_and_si256(after_marker, half.digit_values), half.bits_past_text);
  }
  return {_mm256_sllv_epi64(squeezed, half.bits_past_text), after_point, with_point,
          exponent_aligned};
}

// Every byte from the first marked one on, in each lane: x | -x, for x with the marked bytes 1.
CONV_AVX2_TARGET inline __m256i from_first(__m256i marked) {
  return _mm256_or_si256(marked, _mm256_sub_epi64(_mm256_setzero_si256(), marked));
}

// n from the digits moved up to each lane's top byte, by vector_texts' three multiply-add steps.
CONV_AVX2_TARGET inline __m256i digits_value(const Constants& c, __m256i aligned) {
  const __m256i pairs = _mm256_maddubs_epi16(aligned, c.pair_weights);
  const __m256i fours = _mm256_madd_epi16(pairs, c.four_weights);
  return _mm256_add_epi64(_mm256_mul_epu32(fours, c.four_digits), _mm256_srli_epi64(fours, 32));
}

}  // namespace paired

// The constants, through a pointer the compiler cannot see through.
inline const paired::Constants& paired_lane_constants() {
  const paired::Constants* constants = &paired::constants;
  __asm__("" : "+r"(constants));
  return *constants;
}

namespace paired {

// The four texts' values and what is declined, for texts with an exponent among them or, without
// `exponents`, with none (no marker in either half), by the avx512 kind's paired lanes' steps and
// argument (avx512/paired_lanes.hpp): with an exponent, its bytes count as zeros in n and its
// bytes from the marker on as places in k.
template <bool known_white_space, bool exponents>
[[gnu::always_inline]] CONV_AVX2_TARGET inline vector_texts::WideGroup paired_values(
    const Constants& c, const Half& first, const Half& second, __m256i taken, __m256i first_markers,
    __m256i second_markers, float* out) {
  const __m256i zero = _mm256_setzero_si256();
  // The number's first byte: the first of the text's bytes after the white space before it, where
  // a sign may stand; with an exponent, the byte after its marker too.
  __m256i first_sign_places = _mm256_andnot_si256(
      first.separators,
      _mm256_and_si256(first.in_text,
                       _mm256_or_si256(_mm256_slli_epi64(first.separators, 8), c.lane_lows)));
  __m256i second_sign_places = zero;
  // With exponents: the bytes from the first marker on and after it, in both halves (all of the
  // second where the first holds the marker).
  __m256i first_from_marker = zero;
  __m256i first_after_marker = zero;
  __m256i second_from_marker = zero;
  __m256i second_after_marker = zero;
  __m256i with_marker = zero;
  if constexpr (exponents) {
    const __m256i first_marks = _mm256_and_si256(first_markers, c.ones);
    const __m256i second_marks = _mm256_and_si256(second_markers, c.ones);
    const __m256i marker_in_first =
        _mm256_xor_si256(_mm256_cmpeq_epi64(first_marks, zero), c.all_ones);
    with_marker = _mm256_xor_si256(
        _mm256_cmpeq_epi64(_mm256_or_si256(first_marks, second_marks), zero), c.all_ones);
    // The bytes after the marker are those from it on, moved up by one.
    first_from_marker = from_first(first_marks);
    first_after_marker = _mm256_slli_epi64(first_from_marker, 8);
    const __m256i from_second_marker = from_first(second_marks);
    second_from_marker = _mm256_or_si256(from_second_marker, marker_in_first);
    second_after_marker =
        _mm256_or_si256(_mm256_slli_epi64(from_second_marker, 8), marker_in_first);
    // A marker at the first half's top byte puts the exponent's first byte in the second.
    first_sign_places = _mm256_or_si256(first_sign_places,
                                        _mm256_cmpgt_epi8(_mm256_slli_epi64(first_marks, 8), zero));
    second_sign_places = _mm256_cmpgt_epi8(
        _mm256_or_si256(_mm256_slli_epi64(second_marks, 8), _mm256_srli_epi64(first_marks, 56)),
        zero);
  }
  const auto signs_of = [&c](const Half& half, __m256i places, __m256i& minus) CONV_AVX2_TARGET {
    minus = _mm256_and_si256(_mm256_cmpeq_epi8(half.bytes, c.minus_chars), places);
    return _mm256_or_si256(minus,
                           _mm256_and_si256(_mm256_cmpeq_epi8(half.bytes, c.plus_chars), places));
  };
  __m256i first_minus;
  __m256i second_minus;
  const __m256i first_signs = signs_of(first, first_sign_places, first_minus);
  const __m256i second_signs = signs_of(second, second_sign_places, second_minus);
  const __m256i first_codes = codes_of(c, first, first_signs, first_minus);
  const __m256i second_codes = codes_of(c, second, second_signs, second_minus);
  // The significand's sum, and the exponent's: one or two digits, a sign first, nothing else.
  const __m256i second_sums =
      _mm256_sad_epu8(_mm256_andnot_si256(second_from_marker, second_codes), zero);
  const __m256i sums = _mm256_add_epi64(
      _mm256_sad_epu8(_mm256_andnot_si256(first_from_marker, first_codes), zero), second_sums);
  taken = _mm256_andnot_si256(_mm256_cmpeq_epi64(_mm256_and_si256(sums, c.digit_counts), zero),
                              _mm256_and_si256(taken, _mm256_cmpgt_epi64(c.valid_sums, sums)));
  __m256i exponent_sums = zero;
  if constexpr (exponents) {
    exponent_sums = _mm256_add_epi64(
        _mm256_sad_epu8(_mm256_and_si256(first_after_marker, first_codes), zero),
        _mm256_sad_epu8(_mm256_and_si256(second_after_marker, second_codes), zero));
    const __m256i exponent_digits = _mm256_and_si256(exponent_sums, c.digit_counts);
    const __m256i exponent_form = _mm256_and_si256(
        _mm256_cmpeq_epi64(_mm256_and_si256(exponent_sums, c.exponent_others), zero),
        _mm256_and_si256(_mm256_cmpgt_epi64(exponent_digits, zero),
                         _mm256_cmpgt_epi64(c.three, exponent_digits)));
    taken = _mm256_and_si256(
        taken, _mm256_or_si256(exponent_form, _mm256_xor_si256(with_marker, c.all_ones)));
  }
  if constexpr (!known_white_space) {
    // The white space before the number is looked at: a blank or 0x09 to 0x0D. Where it fills the
    // first half, it goes on into the second: such texts are declined.
    const __m256i past_tab = _mm256_sub_epi8(first.bytes, c.tab_chars);
    const __m256i white = _mm256_or_si256(_mm256_cmpeq_epi8(first.bytes, c.blank_chars),
                                          at_most(past_tab, c.white_space_span));
    taken = _mm256_and_si256(
        taken, _mm256_cmpeq_epi64(
                   _mm256_or_si256(_mm256_andnot_si256(white, first.separators), second.separators),
                   zero));
  }

  // n = first * 10^d + second, for d the second half's bytes but its point (10^8 at most, which
  // the table of 10^0 to 10^7 leaves to a blend); k, the text bytes after the point (or from the
  // marker on), 0x80 each in both halves, averaged into one (0x80 for both, 0x40 for one) and
  // summed.
  const HalfDigits first_digits =
      half_digits<exponents>(c, first, first_from_marker, first_after_marker);
  const HalfDigits second_digits =
      half_digits<exponents>(c, second, second_from_marker, second_after_marker);
  const __m256i second_places = _mm256_add_epi64(
      _mm256_srli_epi64(_mm256_sub_epi64(c.lane_bit_count, second.bits_past_text), 3),
      second_digits.with_point);
  const __m256i scale =
      _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(c.integer_powers, second_places),
                         c.hundred_millions, _mm256_cmpeq_epi64(second_places, c.eights));
  const __m256i n = _mm256_add_epi64(_mm256_mul_epu32(digits_value(c, first_digits.aligned), scale),
                                     digits_value(c, second_digits.aligned));
  __m256i first_after = first_digits.after_point;
  __m256i second_after =
      _mm256_blendv_epi8(second_digits.after_point, _mm256_and_si256(second.in_text, c.text_tops),
                         first_digits.with_point);
  if constexpr (exponents) {
    first_after = _mm256_or_si256(
        first_after,
        _mm256_and_si256(first_from_marker, _mm256_and_si256(first.in_text, c.text_tops)));
    second_after = _mm256_or_si256(
        second_after,
        _mm256_and_si256(second_from_marker, _mm256_and_si256(second.in_text, c.text_tops)));
  }
  const __m256i k =
      _mm256_srli_epi64(_mm256_sad_epu8(_mm256_avg_epu8(first_after, second_after), zero), 6);
  taken = _mm256_andnot_si256(_mm256_cmpgt_epi64(n, c.below_two_52), taken);

  // n < 2^52 as a double: its bits under the exponent of 2^52, less 2^52, both steps exact; then
  // one product or quotient by 10^|q|, and the sign of a minus as the lane's top bit.
  const __m256d x = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(n, c.two_52)),
                                  _mm256_castsi256_pd(c.two_52));
  __m256d value;
  if constexpr (exponents) {
    // The exponent's digits end the text: at the top bytes of its second half, or of its first
    // where the second is empty; the first of two may be the first half's top byte.
    const __m256i second_nonempty = _mm256_cmpgt_epi64(c.lane_bit_count, second.bits_past_text);
    const __m256i exponent_bytes = _mm256_add_epi8(
        _mm256_blendv_epi8(first_digits.exponent_aligned, second_digits.exponent_aligned,
                           second_nonempty),
        _mm256_and_si256(_mm256_srli_epi64(first_digits.exponent_aligned, 8), second_nonempty));
    const __m256i exponent =
        _mm256_srli_epi64(_mm256_maddubs_epi16(exponent_bytes, c.exponent_weights), 48);
    const __m256i exponent_minus =
        _mm256_cmpeq_epi64(_mm256_and_si256(exponent_sums, c.minus_sum), c.minus_sum);
    const __m256i q = _mm256_sub_epi64(
        _mm256_blendv_epi8(exponent, _mm256_sub_epi64(zero, exponent), exponent_minus), k);
    // q in [-22, 22 - 4], as in the avx512 kind's paired lanes: the short cascade's own q is at
    // most 4 more.
    taken = _mm256_and_si256(taken, _mm256_and_si256(_mm256_cmpgt_epi64(q, c.lowest_q),
                                                     _mm256_cmpgt_epi64(c.highest_q, q)));
    const __m256i q_negative = _mm256_cmpgt_epi64(zero, q);
    const __m256i magnitude = _mm256_blendv_epi8(q, _mm256_sub_epi64(zero, q), q_negative);
    // Only the taken lanes look their power up (|q| <= 22, inside the table).
    const __m256d power = _mm256_mask_i64gather_pd(_mm256_castsi256_pd(c.doubles_one),
                                                   exact_binary64_powers_of_ten.data(), magnitude,
                                                   _mm256_castsi256_pd(taken), 8);
    value = _mm256_blendv_pd(_mm256_mul_pd(x, power), _mm256_div_pd(x, power),
                             _mm256_castsi256_pd(q_negative));
  } else {
    // k <= 15 in a taken text, and at most 16 in any, inside the table.
    value = _mm256_div_pd(x, _mm256_i64gather_pd(exact_binary64_powers_of_ten.data(), k, 8));
  }
  const __m256d sign =
      _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(sums, c.minus_sum), 58));
  _mm_storeu_ps(out, _mm256_cvtpd_ps(_mm256_xor_pd(value, sign)));
  const auto taken_lanes = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(taken)));
  const auto zeros = static_cast<unsigned>(_mm256_movemask_pd(
      _mm256_castsi256_pd(_mm256_and_si256(_mm256_cmpeq_epi64(n, zero), taken))));
  return {~taken_lanes & 0xFu, zeros};
}

}  // namespace paired

// Four texts: text i after begin + ends[i] and ending at begin + ends[i + 1], each taken only in
// the lanes where `white_space` is all ones (whose separator is white space). Their values to
// out[0] to out[3], but for those declined; returns the declined and the zeros.
template <bool known_white_space>
[[gnu::always_inline]] CONV_AVX2_TARGET inline vector_texts::WideGroup read_four_paired_texts(
    const paired::Constants& c, const char* begin, const std::uint32_t* ends, __m256i white_space,
    float* out) {
  using namespace paired;
  // d, end less end, and the halves' bits past the text, as in the avx512 kind's paired lanes:
  // 72 - 8 * d and 136 - 8 * d held to [0, 64] (in signed 32 bits: d is below
  // batch_offset_limit). A text fits when 1 < d < 18.
  const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends));
  const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + 1));
  const __m128i d = _mm_sub_epi32(own, previous);
  const __m128i d_bits = _mm_slli_epi32(d, 3);
  const auto bits_past = [&](__m256i from) CONV_AVX2_TARGET {
    return _mm_min_epi32(
        _mm_max_epi32(_mm_sub_epi32(_mm256_castsi256_si128(from), d_bits), _mm_setzero_si128()),
        _mm256_castsi256_si128(c.lane_bits));
  };
  const __m256i fits =
      _mm256_cvtepi32_epi64(_mm_and_si128(_mm_cmpgt_epi32(d, _mm256_castsi256_si128(c.shortest_d)),
                                          _mm_cmpgt_epi32(_mm256_castsi256_si128(c.longest_d), d)));

  // Text t's 16 bytes, the even texts' in one register and the odd texts' in another, then their
  // first halves and their second halves, each in text order.
  const auto text = [&](int t) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + ends[t] + 1));
  };
  const __m256i even = _mm256_set_m128i(text(2), text(0));
  const __m256i odd = _mm256_set_m128i(text(3), text(1));
  const Half first = half_of(c, _mm256_unpacklo_epi64(even, odd), bits_past(c.first_bits_from));
  const Half second = half_of(c, _mm256_unpackhi_epi64(even, odd), bits_past(c.second_bits_from));
  const auto markers = [&c](const Half& half) CONV_AVX2_TARGET {
    return _mm256_and_si256(
        _mm256_cmpeq_epi8(_mm256_or_si256(half.bytes, c.lower_case), c.marker_chars), half.in_text);
  };
  const __m256i first_markers = markers(first);
  const __m256i second_markers = markers(second);
  const __m256i taken = _mm256_and_si256(fits, white_space);
  // Most files write their numbers all with an exponent or all without one.
  const __m256i any_marker = _mm256_or_si256(first_markers, second_markers);
  if (_mm256_testz_si256(any_marker, any_marker) != 0) {
    return paired_values<known_white_space, false>(c, first, second, taken, first_markers,
                                                   second_markers, out);
  }
  return paired_values<known_white_space, true>(c, first, second, taken, first_markers,
                                                second_markers, out);
}

}  // namespace conv::avx2

#endif
