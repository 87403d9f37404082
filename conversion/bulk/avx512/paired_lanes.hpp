// The avx512 kind's paired lanes: eight texts of up to 16 bytes a step, each in a pair of 64-bit
// lanes of two registers, its first eight bytes in one and the next eight in the other. They are
// the wide texts (vector/wide_lanes.hpp) that real files write most (printf's "%f", "%.9g", "%e",
// a sign before eight bytes, a CR LF line end), taken by the lane texts' steps
// (vector/lane_texts.hpp) on each half: byte tables give each byte's class code, its digit value
// and its point; one sum of the codes over both halves classifies the text; the point is squeezed
// out of the half that holds it; each half's digits are moved up until its last is the lane's top
// byte and give a number below 10^8 by multiply-add steps.
//
// The halves' numbers make n: n = first * 10^d + second, for d the second half's bytes but its
// point (first < 10^8 and 10^d <= 10^8, so the product is one 32 x 32-bit multiply, below 2^64).
// Without an exponent, n < 2^52 and k <= 15 digits after the point, n / 10^k is one binary64
// quotient and the conversion to binary32 rounds it on: the reader's two roundings, as in the wide
// lanes. An exponent of one or two digits is taken as paired_values says. A text with any other
// byte, more than one point, no digit, more than 16 bytes or n of 2^52 or more is declined.
//
// White space before the number: the bytes of 0x20 or below in a text all come first
// (text_ends.hpp), so their code is 0 and their digit value 0 (leading zeros), and the number's
// first byte, where a sign may stand, is the first byte after them. They are white space where
// the white space check has passed; otherwise each is looked at.
//
// Promise: read_eight_paired_texts gives, for each of its eight texts, the value
// short_text_value (reading/short_text.hpp) gives it, or declines it; it marks the declined texts
// and the zeros. 16 bytes must be readable from the byte after each separator.
#pragma once

#include <cstdint>

#include "conversion/bulk/avx512/byte_tables.hpp"
#include "conversion/bulk/avx512/masks.hpp"
#include "conversion/bulk/vector/lane_texts.hpp"
#include "conversion/bulk/vector/targets.hpp"
#include "conversion/bulk/vector/text_groups.hpp"
#include "conversion/bulk/vector/wide_lanes.hpp"
#include "conversion/reading/short_decimal.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

namespace conv::avx512 {

// n from the digits moved up to each lane's top byte, by vector_texts' three multiply-add steps.
CONV_AVX512_TARGET inline __m512i eight_digits_value(__m512i aligned, const Lanes& pair_weights,
                                                     const Lanes& four_weights,
                                                     const Lanes& four_digits) {
  const __m512i pairs = _mm512_maddubs_epi16(aligned, load(pair_weights));
  const __m512i fours = _mm512_madd_epi16(pairs, load(four_weights));
  return _mm512_add_epi64(_mm512_maskz_mul_epu32(every_lane, fours, load(four_digits)),
                          _mm512_maskz_srli_epi64(every_lane, fours, 32));
}

namespace paired {

// A text byte's class code, summed over both halves by byte sums: the digits count in bits 0 to
// 4 (at most 16), a minus at the number's first byte is 32, each point 64 and each other byte
// 128. A text is of this kind exactly when its sum is below 128 (no other byte, at most one point)
// and its low five bits are not all zero (a digit).
constexpr unsigned digit_code = 1;
constexpr unsigned minus_code = 32;
constexpr unsigned point_code = 64;
constexpr unsigned other_code = 128;
constexpr long long valid_sums = 127;
// The bytes from an exponent's marker on: the marker, a sign and two digits.
constexpr long long longest_exponent = 4;
constexpr long long digit_counts = 31;
static_assert(16 * digit_code < minus_code && minus_code < point_code &&
              point_code + point_code == other_code);

// The code of a byte below 0x40 at the number's first byte (where a sign may stand) or after it.
constexpr unsigned class_code(unsigned byte, bool first) {
  if (byte <= 0x20) return 0;  // white space before the number
  if (byte >= '0' && byte <= '9') return digit_code;
  if (byte == '.') return point_code;
  if (first && byte == '-') return minus_code;
  if (first && byte == '+') return 0;
  return other_code;
}

// Eight of the exact powers in binary64, from 10^first on (10^22 the last; the lanes past it hold
// 1).
constexpr Lanes powers_from(unsigned first) {
  Lanes powers{};
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned k = first + i;
    powers.lane[i] = std::bit_cast<long long>(
        k < exact_binary64_powers_of_ten.size() ? exact_binary64_powers_of_ten[k] : 1.0);
  }
  return powers;
}

// 10^first to 10^(first + 7) as integers, 10^8 the last needed.
constexpr Lanes integer_powers_from(unsigned first) {
  Lanes powers{};
  long long power = 1;
  for (unsigned i = 0; i < first + 8; ++i) {
    if (i >= first) powers.lane[i - first] = i <= 8 ? power : 0;
    if (i < 8) power *= 10;
  }
  return powers;
}
static_assert(integer_powers_from(8).lane[0] == 100'000'000);

// The constants, in memory and read through a pointer the compiler cannot see through (as known
// values, they would be made anew in registers in every step).
struct Constants {
  Lanes codes;        // class codes after the number's first byte
  Lanes first_codes;  // class codes at it
  Lanes digit_values;
  Lanes points;            // 1 at the point
  Lanes powers_0;          // 10^0 to 10^7 in binary64
  Lanes powers_8;          // 10^8 to 10^15
  Lanes powers_16;         // 10^16 to 10^22, then 1
  Lanes integer_powers_0;  // 10^0 to 10^7
  Lanes integer_powers_8;  // 10^8
  Lanes text_bits;         // 0x80 in every byte
  Lanes below_table_bytes;
  Lanes separator_top;
  Lanes one_each;
  Lanes ones;  // 1 in every byte
  Lanes lower_case;
  Lanes marker_chars;
  Lanes exponent_weights;  // 10 and 1 at each lane's bytes 6 and 7
  Lanes pair_weights;
  Lanes four_weights;
  Lanes four_digits;
  Lanes below_two_52;
  Lanes two_52;  // as a double
  Lanes sign_bit;
  Lanes blank_chars;
  Lanes tab_chars;
  Lanes white_space_span;  // '\r' - '\t' + 1
  // Per text, as 32-bit places of the lower 256 bits (dwords) and as 64-bit lanes.
  Lanes first_bits_from;   // 72 dwords: 64 - 8 * (d - 1), for d = end less end
  Lanes second_bits_from;  // 136 dwords: 64 - 8 * (d - 9)
  Lanes lane_bits;         // 64 dwords
  Lanes shortest_d;        // 2 dwords: d for a text of one byte
  Lanes wide_text_bytes;   // 16 dwords
  Lanes digit_counts;
  Lanes invalid_sums;
  Lanes minus_codes;
  Lanes exponent_invalid_sums;
  Lanes exponent_digit_span;  // 2: one or two digits
  Lanes lane_bit_count;       // 64
  Lanes power_limit;
  Lanes q_span;
  Lanes third_powers;  // 16: 10^16 and up are in powers_16
};

constexpr long long dwords(long long value) {
  return value * 0x1'0000'0001LL;
}

using vector_texts::bytes_of;

inline constexpr Constants constants = {
    byte_table([](unsigned i) { return class_code(i, false); }),
    byte_table([](unsigned i) { return class_code(i, true); }),
    byte_table([](unsigned i) { return i >= '0' && i <= '9' ? i - '0' : 0; }),
    byte_table([](unsigned i) { return i == '.' ? 1u : 0u; }),
    powers_from(0),
    powers_from(8),
    powers_from(16),
    integer_powers_from(0),
    integer_powers_from(8),
    each_lane(bytes_of(static_cast<char>(0x80))),
    each_lane(bytes_of(0x40)),
    each_lane(bytes_of(0x20)),
    each_lane(1),
    each_lane(bytes_of(1)),
    each_lane(bytes_of(0x20)),
    each_lane(bytes_of('e')),
    each_lane(0x010A'0000'0000'0000),
    each_lane(vector_texts::pair_weights),
    each_lane(vector_texts::four_weights),
    each_lane(vector_texts::four_digits),
    each_lane((1LL << 52) - 1),
    each_lane(std::bit_cast<long long>(0x1p52)),
    each_lane(static_cast<long long>(0x8000'0000'0000'0000ULL)),
    each_lane(bytes_of(' ')),
    each_lane(bytes_of('\t')),
    each_lane(bytes_of('\r' - '\t' + 1)),
    each_lane(dwords(72)),
    each_lane(dwords(136)),
    each_lane(dwords(64)),
    each_lane(dwords(2)),
    each_lane(dwords(vector_texts::wide_text_bytes)),
    each_lane(digit_counts),
    each_lane(~valid_sums),
    each_lane(minus_code),
    each_lane(~(digit_counts | minus_code)),
    each_lane(2),
    each_lane(64),
    each_lane(exact_binary64_power_limit),
    each_lane(2 * exact_binary64_power_limit - longest_exponent),
    each_lane(16),
};

// The first byte of each 64-bit lane.
inline constexpr std::uint64_t lane_lows = 0x0101'0101'0101'0101;

// Four texts' 16 bytes, one to a 128-bit lane, the first the lowest.
CONV_AVX512_TARGET inline __m512i four_texts(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm512_maskz_inserti64x4(every_lane, _mm512_castsi256_si512(_mm256_set_m128i(b, a)),
                                  _mm256_set_m128i(d, c), 1);
}

// The lower 256 bits of a constant, as eight 32-bit places.
CONV_AVX512_TARGET inline __m256i load_dwords(const Lanes& lanes) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.lane));
}

// One half of each of the eight texts.
struct Half {
  __m512i bytes;
  __m512i bits_past_text;  // 64 - 8 * the half's length: 64 for an empty half
  __m512i text_tops;       // 0x80 in each byte of the text: the code of a byte the tables miss
  __mmask64 in_text;
  __mmask64 table_bytes;  // the text's bytes below 0x40, which the tables see
};

// The half's bytes, and 64 - 8 * its length in 32 bits (0 to 64).
CONV_AVX512_TARGET inline Half half_of(const Constants& c, __m512i bytes, __m256i bits_past) {
  const __m512i bits_past_text = _mm512_maskz_cvtepu32_epi64(every_lane, bits_past);
  const __m512i text_tops = _mm512_maskz_srlv_epi64(every_lane, load(c.text_bits), bits_past_text);
  const __mmask64 in_text = _mm512_movepi8_mask(text_tops);
  return {bytes, bits_past_text, text_tops, in_text,
          _mm512_mask_cmplt_epu8_mask(in_text, bytes, load(c.below_table_bytes))};
}

// A half's digits with the point squeezed out (where it holds the point), moved up until its last
// is the lane's top byte: the bytes up to the point take the bytes below them (the lowest a zero),
// as in the lane texts. With an exponent, its bytes (from_marker) count as zeros here, and its
// digits (after_marker) are moved up the same way on their own.
struct HalfDigits {
  __m512i aligned;
  __m512i up_to_point;  // 0xFF in the bytes up to the point, in the lanes that hold it
  __mmask8 with_point;
  __m512i exponent_aligned;
};

template <bool exponents>
CONV_AVX512_TARGET inline HalfDigits half_digits(const Constants& c, const Half& half,
                                                 __m512i from_marker, __m512i after_marker) {
  const __m512i all_values =
      _mm512_maskz_permutexvar_epi8(half.table_bytes, half.bytes, load(c.digit_values));
  const __m512i digit_values =
      exponents ? _mm512_maskz_andnot_epi64(every_lane, from_marker, all_values) : all_values;
  const __m512i point = _mm512_maskz_permutexvar_epi8(half.table_bytes, half.bytes, load(c.points));
  const __mmask8 with_point = _mm512_test_epi64_mask(point, point);
  const __m512i up_to_point = _mm512_maskz_sub_epi64(
      with_point, _mm512_maskz_slli_epi64(every_lane, point, 8), load(c.one_each));
  const __m512i squeezed =
      _mm512_ternarylogic_epi64(up_to_point, _mm512_maskz_slli_epi64(every_lane, digit_values, 8),
                                digit_values, 0xCA);  // a ? b : c
  __m512i exponent_aligned = _mm512_setzero_si512();
  if constexpr (exponents) {
    exponent_aligned = _mm512_maskz_sllv_epi64(
        every_lane, _mm512_and_si512(after_marker, all_values), half.bits_past_text);
  }
  return {_mm512_maskz_sllv_epi64(every_lane, squeezed, half.bits_past_text), up_to_point,
          with_point, exponent_aligned};
}

// Every byte from the first marked one on, in each lane: x | -x, for x with the marked bytes 1.
CONV_AVX512_TARGET inline __m512i from_first(__m512i marked) {
  return _mm512_or_si512(marked, _mm512_sub_epi64(_mm512_setzero_si512(), marked));
}

// The lanes that hold a byte of `marked`.
CONV_AVX512_TARGET inline __mmask8 lanes_with(__mmask64 marked) {
  const __m512i bytes = _mm512_movm_epi8(marked);
  return _mm512_test_epi64_mask(bytes, bytes);
}

}  // namespace paired

// The constants, through a pointer the compiler cannot see through.
inline const paired::Constants& paired_lane_constants() {
  const paired::Constants* constants = &paired::constants;
  __asm__("" : "+r"(constants));
  return *constants;
}

namespace paired {

// The eight texts' values and what is declined, for texts with an exponent among them or, without
// `exponents`, with none (no marker in either half).
//
// With an exponent (a marker, 'e' or 'E', then an optional sign and one or two digits that end
// the text), the exponent's bytes count as zeros in n, so n is the significand's digits times
// 10^j for the j bytes from the marker on; k counts the bytes after the point, or from the marker
// on where there is none, so that it counts those j bytes too. n * 10^(e - k), for e the
// exponent, is the significand's digits times 10^(e less the digits after its point): the text's
// value. With n < 2^52 and |e - k| <= 22 it is one product or quotient by an exact power. The
// text's own q, e less the digits after its point, is at most 22 too, as the short cascade needs.
template <bool known_white_space, bool exponents>
[[gnu::always_inline]] CONV_AVX512_TARGET inline vector_texts::WideGroup paired_values(
    const Constants& c, const Half& first, const Half& second, __mmask8 taken,
    __mmask64 first_markers, __mmask64 second_markers, float* out) {
  const __m512i zero = _mm512_setzero_si512();
  // The number's first byte: the first of the text's bytes after the white space before it.
  const __mmask64 separators =
      _mm512_mask_cmple_epu8_mask(first.in_text, first.bytes, load(c.separator_top));
  __mmask64 first_signs =
      _kand_mask64(_kandn_mask64(separators, first.table_bytes),
                   _kor_mask64(_kshiftli_mask64(separators, 1), _cvtu64_mask64(lane_lows)));
  __mmask64 second_signs = 0;
  // With exponents: the bytes from the first marker on and after it, in both halves (all of the
  // second where the first holds the marker), and the exponent's first byte, where a sign may
  // stand too.
  __m512i first_from_marker = zero;
  __m512i first_after_marker = zero;
  __m512i second_from_marker = zero;
  __m512i second_after_marker = zero;
  __mmask8 with_marker = 0;
  if constexpr (exponents) {
    const __m512i first_marks = _mm512_maskz_mov_epi8(first_markers, load(c.ones));
    const __m512i second_marks = _mm512_maskz_mov_epi8(second_markers, load(c.ones));
    const __m512i first_past_marks = _mm512_maskz_slli_epi64(every_lane, first_marks, 8);
    const __m512i second_past_marks = _mm512_maskz_slli_epi64(every_lane, second_marks, 8);
    const __mmask8 marker_in_first = _mm512_test_epi64_mask(first_marks, first_marks);
    with_marker = marker_in_first | _mm512_test_epi64_mask(second_marks, second_marks);
    const __m512i all = _mm512_ternarylogic_epi64(zero, zero, zero, 0xFF);
    // The bytes after the marker are those from it on, moved up by one.
    first_from_marker = from_first(first_marks);
    first_after_marker = _mm512_maskz_slli_epi64(every_lane, first_from_marker, 8);
    const __m512i from_second_marker = from_first(second_marks);
    second_from_marker = _mm512_mask_mov_epi64(from_second_marker, marker_in_first, all);
    second_after_marker = _mm512_mask_mov_epi64(
        _mm512_maskz_slli_epi64(every_lane, from_second_marker, 8), marker_in_first, all);
    // A marker at the first half's top byte puts the exponent's first byte in the second.
    const __m512i second_exponent_first =
        _mm512_or_si512(second_past_marks, _mm512_maskz_srli_epi64(every_lane, first_marks, 56));
    first_signs =
        _kor_mask64(first_signs, _mm512_test_epi8_mask(first_past_marks, first_past_marks));
    second_signs = _mm512_test_epi8_mask(second_exponent_first, second_exponent_first);
  }
  const __m512i first_codes = _mm512_mask_permutexvar_epi8(
      _mm512_mask_permutexvar_epi8(first.text_tops, first.table_bytes, first.bytes, load(c.codes)),
      _kand_mask64(first_signs, first.table_bytes), first.bytes, load(c.first_codes));
  __m512i second_codes = _mm512_mask_permutexvar_epi8(second.text_tops, second.table_bytes,
                                                      second.bytes, load(c.codes));
  if constexpr (exponents) {
    second_codes =
        _mm512_mask_permutexvar_epi8(second_codes, _kand_mask64(second_signs, second.table_bytes),
                                     second.bytes, load(c.first_codes));
  }
  // The significand's sum, and the exponent's: one or two digits, a sign first, nothing else.
  const __m512i sums =
      exponents
          ? _mm512_add_epi64(
                _mm512_sad_epu8(
                    _mm512_maskz_andnot_epi64(every_lane, first_from_marker, first_codes), zero),
                _mm512_sad_epu8(
                    _mm512_maskz_andnot_epi64(every_lane, second_from_marker, second_codes), zero))
          : _mm512_add_epi64(_mm512_sad_epu8(first_codes, zero),
                             _mm512_sad_epu8(second_codes, zero));
  taken = _mm512_mask_testn_epi64_mask(
      _mm512_mask_test_epi64_mask(taken, sums, load(c.digit_counts)), sums, load(c.invalid_sums));
  __m512i exponent_sums = zero;
  if constexpr (exponents) {
    exponent_sums = _mm512_add_epi64(
        _mm512_sad_epu8(_mm512_and_si512(first_after_marker, first_codes), zero),
        _mm512_sad_epu8(_mm512_and_si512(second_after_marker, second_codes), zero));
    const __mmask8 exponent_form =
        _mm512_mask_cmplt_epu64_mask(
            _mm512_testn_epi64_mask(exponent_sums, load(c.exponent_invalid_sums)),
            _mm512_sub_epi64(_mm512_and_si512(exponent_sums, load(c.digit_counts)),
                             load(c.one_each)),
            load(c.exponent_digit_span)) |
        static_cast<__mmask8>(~with_marker);
    taken &= exponent_form;
  }
  if constexpr (!known_white_space) {
    // Where the white space before the number fills the first half, it goes on into the second:
    // such texts are declined.
    const __mmask64 white =
        _kor_mask64(_mm512_cmpeq_epi8_mask(first.bytes, load(c.blank_chars)),
                    _mm512_cmplt_epu8_mask(_mm512_sub_epi8(first.bytes, load(c.tab_chars)),
                                           load(c.white_space_span)));
    const __mmask64 second_separators =
        _mm512_mask_cmple_epu8_mask(second.in_text, second.bytes, load(c.separator_top));
    taken &= static_cast<__mmask8>(
        ~lanes_with(_kor_mask64(_kandn_mask64(white, separators), second_separators)));
  }
  const __mmask8 with_minus = _mm512_test_epi64_mask(sums, load(c.minus_codes));

  // n = first * 10^d + second, for d the second half's bytes but its point; k, the text bytes
  // after the point (or from the marker on), 0x80 each in both halves, averaged into one (0x80
  // for both, 0x40 for one) and summed.
  const HalfDigits first_digits =
      half_digits<exponents>(c, first, first_from_marker, first_after_marker);
  const HalfDigits second_digits =
      half_digits<exponents>(c, second, second_from_marker, second_after_marker);
  const __m512i second_places = _mm512_maskz_srli_epi64(
      every_lane, _mm512_sub_epi64(load(c.lane_bit_count), second.bits_past_text), 3);
  const __m512i scale =
      _mm512_permutex2var_epi64(load(c.integer_powers_0),
                                _mm512_mask_sub_epi64(second_places, second_digits.with_point,
                                                      second_places, load(c.one_each)),
                                load(c.integer_powers_8));
  const __m512i n = _mm512_add_epi64(
      _mm512_maskz_mul_epu32(
          every_lane,
          eight_digits_value(first_digits.aligned, c.pair_weights, c.four_weights, c.four_digits),
          scale),
      eight_digits_value(second_digits.aligned, c.pair_weights, c.four_weights, c.four_digits));
  __m512i first_after =
      _mm512_maskz_andnot_epi64(first_digits.with_point, first_digits.up_to_point, first.text_tops);
  __m512i second_after =
      _mm512_mask_mov_epi64(_mm512_maskz_andnot_epi64(second_digits.with_point,
                                                      second_digits.up_to_point, second.text_tops),
                            first_digits.with_point, second.text_tops);
  if constexpr (exponents) {
    first_after = _mm512_ternarylogic_epi64(first_after, first_from_marker, first.text_tops,
                                            0xF8);  // a | (b & c)
    second_after =
        _mm512_ternarylogic_epi64(second_after, second_from_marker, second.text_tops, 0xF8);
  }
  const __m512i k = _mm512_maskz_srli_epi64(
      every_lane, _mm512_sad_epu8(_mm512_avg_epu8(first_after, second_after), zero), 6);
  taken = _mm512_mask_cmple_epu64_mask(taken, n, load(c.below_two_52));

  // n < 2^52 as a double: its bits under the exponent of 2^52, less 2^52, both steps exact; then
  // one product or quotient by 10^|q|, and the sign of a minus.
  const __m512d two_52 = _mm512_castsi512_pd(load(c.two_52));
  const __m512d x = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(n, load(c.two_52))), two_52);
  __m512d value;
  if constexpr (exponents) {
    // The exponent's digits end the text: at the top bytes of its second half, or of its first
    // where the second is empty; the first of two may be the first half's top byte.
    const __mmask8 second_nonempty =
        _mm512_cmplt_epu64_mask(second.bits_past_text, load(c.lane_bit_count));
    const __m512i exponent_bytes =
        _mm512_add_epi8(_mm512_mask_mov_epi64(first_digits.exponent_aligned, second_nonempty,
                                              second_digits.exponent_aligned),
                        _mm512_maskz_srli_epi64(second_nonempty, first_digits.exponent_aligned, 8));
    const __m512i exponent = _mm512_maskz_srli_epi64(
        every_lane, _mm512_maddubs_epi16(exponent_bytes, load(c.exponent_weights)), 48);
    const __mmask8 exponent_minus = _mm512_test_epi64_mask(exponent_sums, load(c.minus_codes));
    const __m512i q =
        _mm512_sub_epi64(_mm512_mask_sub_epi64(exponent, exponent_minus, zero, exponent), k);
    // q in [-22, 22 - 4]: the short cascade reads the text as its significand's digits times
    // 10^(q + j), for the j <= 4 bytes from the marker on, and leaves it to the general reader
    // where q + j > 22 (the product it takes there may decline), so such texts are declined here
    // too.
    taken = _mm512_mask_cmple_epu64_mask(taken, _mm512_add_epi64(q, load(c.power_limit)),
                                         load(c.q_span));
    const __m512i magnitude = _mm512_maskz_abs_epi64(every_lane, q);
    __m512d power = _mm512_permutex2var_pd(_mm512_castsi512_pd(load(c.powers_0)), magnitude,
                                           _mm512_castsi512_pd(load(c.powers_8)));
    power =
        _mm512_mask_permutexvar_pd(power, _mm512_cmpge_epu64_mask(magnitude, load(c.third_powers)),
                                   magnitude, _mm512_castsi512_pd(load(c.powers_16)));
    value = _mm512_mask_div_pd(_mm512_mul_pd(x, power), _mm512_cmplt_epi64_mask(q, zero), x, power);
  } else {
    // k <= 15: 10^k is among the first sixteen.
    value = _mm512_div_pd(x, _mm512_permutex2var_pd(_mm512_castsi512_pd(load(c.powers_0)), k,
                                                    _mm512_castsi512_pd(load(c.powers_8))));
  }
  const __m512i bits = _mm512_castpd_si512(value);
  _mm256_storeu_ps(
      out, _mm512_maskz_cvtpd_ps(every_lane, _mm512_castsi512_pd(_mm512_mask_xor_epi64(
                                                 bits, with_minus, bits, load(c.sign_bit)))));
  const auto zeros = static_cast<unsigned>(_mm512_mask_testn_epi64_mask(taken, n, n));
  return {~static_cast<unsigned>(taken) & 0xFFu, zeros};
}

}  // namespace paired

// Eight texts: text i after begin + ends[i] and ending at begin + ends[i + 1], each taken only in
// the lanes of `white_space` (whose separator is white space). Their values to out[0] to out[7],
// but for those declined; returns the declined and the zeros.
template <bool known_white_space>
[[gnu::always_inline]] CONV_AVX512_TARGET inline vector_texts::WideGroup read_eight_paired_texts(
    const paired::Constants& c, const char* begin, const std::uint32_t* ends, __mmask8 white_space,
    float* out) {
  using namespace paired;
  // d, end less end: a text's length and its separator, 0 for a padding lane. The halves' bits
  // past the text, 64 - 8 * their lengths, are 72 - 8 * d and 136 - 8 * d held to [0, 64] (in
  // signed 32 bits: d is below batch_offset_limit).
  const __m256i previous = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends));
  const __m256i own = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(ends + 1));
  const __m256i d = _mm256_sub_epi32(own, previous);
  const __m256i d_bits = _mm256_slli_epi32(d, 3);
  const __m256i zero_256 = _mm256_setzero_si256();
  const __m256i lane_bits = load_dwords(c.lane_bits);
  const __mmask8 fits = _mm256_cmplt_epu32_mask(_mm256_sub_epi32(d, load_dwords(c.shortest_d)),
                                                load_dwords(c.wide_text_bytes));

  // Text t's 16 bytes, the even texts' in one register and the odd texts' in another, then their
  // first halves and their second halves, each in text order.
  const auto text = [&](int t) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + ends[t] + 1));
  };
  const __m512i even = four_texts(text(0), text(2), text(4), text(6));
  const __m512i odd = four_texts(text(1), text(3), text(5), text(7));
  const auto bits_past = [&](const Lanes& from) CONV_AVX512_TARGET {
    return _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(load_dwords(from), d_bits), zero_256),
                            lane_bits);
  };
  const Half first =
      half_of(c, _mm512_maskz_unpacklo_epi64(every_lane, even, odd), bits_past(c.first_bits_from));
  const Half second =
      half_of(c, _mm512_maskz_unpackhi_epi64(every_lane, even, odd), bits_past(c.second_bits_from));
  const auto markers = [&c](const Half& half) CONV_AVX512_TARGET {
    return _mm512_mask_cmpeq_epi8_mask(
        half.in_text, _mm512_or_si512(half.bytes, load(c.lower_case)), load(c.marker_chars));
  };
  const __mmask64 first_markers = markers(first);
  const __mmask64 second_markers = markers(second);
  // Most files write their numbers all with an exponent or all without one.
  if (_kortestz_mask64_u8(first_markers, second_markers) != 0) {
    return paired_values<known_white_space, false>(c, first, second, fits & white_space, 0, 0, out);
  }
  return paired_values<known_white_space, true>(c, first, second, fits & white_space, first_markers,
                                                second_markers, out);
}

}  // namespace conv::avx512

#endif
