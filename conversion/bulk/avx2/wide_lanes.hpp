// The avx2 kind's wide lanes (vector/wide_lanes.hpp): two wide texts in one 256-bit register, a
// 128-bit lane each, and four to a group.
//
// Byte compares sort each lane's bytes into classes, and in-lane prefix ORs mark the bytes after
// the marker and from the point on; a lane of any byte out of place is declined. The digits of
// the significand, the point squeezed out by moving the digits after it down by one, are moved by
// one in-lane shuffle until the last is the lane's top byte, and valued by multiply-add steps as
// n < 10^16; a gather of the exact power and one product or quotient give the value. A pair
// without an exponent takes a shorter way: the length alone aligns its digits, one sum gives its
// counts, and its values are quotients by 10^k.
//
// Promise: read_four_wide_texts gives, for each of its four texts, the value short_text_value
// (reading/short_text.hpp) gives it, or declines it; it marks the declined texts and the zeros.
// 16 bytes must be readable from the byte after each separator.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/bulk/vector/lane_texts.hpp"
#include "conversion/bulk/vector/targets.hpp"
#include "conversion/bulk/vector/text_groups.hpp"
#include "conversion/bulk/vector/wide_lanes.hpp"
#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/reading/characters.hpp"
#include "conversion/reading/short_decimal.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

namespace conv::avx2 {

using vector_texts::WideGroup;

namespace wide {

using vector_texts::bytes_of;
using vector_texts::each_lane;
using vector_texts::four_digits;
using vector_texts::four_weights;
using vector_texts::pair_weights;
using vector_texts::wide_text_bytes;

// The constants, in memory and read through a pointer the compiler cannot see through
// (wide_lane_constants()): as known values, they would be made anew in registers in every step.
struct WideLaneConstants {
  __m256i zero_chars;
  __m256i nines;
  __m256i point_chars;
  __m256i minus_chars;
  __m256i plus_chars;
  __m256i lower_case;
  __m256i marker_chars;
  __m256i separator_top;
  __m256i blank_chars;
  __m256i tab_chars;
  __m256i white_space_span;  // '\r' - '\t'
  __m256i places;            // 0 to 15 in each lane
  __m256i places_less_16;    // -16 to -1 in each lane
  __m256i longest;           // wide_text_bytes in every byte
  __m256i first_bytes;       // 0xFF in each lane's first byte
  __m256i low_bits;          // 1 in every byte
  __m256i lengths_0_and_1;   // the shuffle that spreads the first and second 32-bit length
  __m256i lengths_2_and_3;   // over the bytes of the lanes, and the third and fourth
  __m256i pair_weights;
  __m256i four_weights;
  __m256i eight_weights;
  __m256i ten_to_eight;
  __m256i fifth_bits;        // 32 in every byte: a sum's second field
  __m256i sixth_bits;        // 64 in every byte: a sum's third field
  __m256i top_bytes;         // the shuffle that spreads each lane's top byte over it
  __m256i field;             // a sum's first field
  __m256i exponent_weights;  // 10 and 1 at each lane's bytes 14 and 15
  __m256i all_ones;
  __m256i two;
  __m256i below_two_52;
  __m256i power_limit;
  __m256i two_52;  // as a double
};

// The low and high 64 bits of each 128-bit lane. Marked like the kernel, since a 256-bit value is
// what it returns.
CONV_AVX2_TARGET constexpr __m256i each_half(long long low, long long high) {
  return __m256i{low, high, low, high};
}

alignas(32) inline constexpr WideLaneConstants wide_lane_constants = {
    each_lane(bytes_of('0')),
    each_lane(bytes_of(9)),
    each_lane(bytes_of('.')),
    each_lane(bytes_of('-')),
    each_lane(bytes_of('+')),
    each_lane(bytes_of(0x20)),
    each_lane(bytes_of('e')),
    each_lane(bytes_of(0x20)),
    each_lane(bytes_of(' ')),
    each_lane(bytes_of('\t')),
    each_lane(bytes_of('\r' - '\t')),
    each_half(0x0706050403020100, 0x0F0E0D0C0B0A0908),
    each_half(static_cast<long long>(0xF7F6F5F4F3F2F1F0ULL),
              static_cast<long long>(0xFFFEFDFCFBFAF9F8ULL)),
    each_lane(bytes_of(static_cast<char>(wide_text_bytes))),
    each_half(0xFF, 0),
    each_lane(bytes_of(1)),
    {0, 0, bytes_of(4), bytes_of(4)},
    {bytes_of(8), bytes_of(8), bytes_of(12), bytes_of(12)},
    each_lane(pair_weights),
    each_lane(four_weights),
    each_lane(four_digits | four_digits << 32 | 0x0001'0000'0001'0000),
    each_lane(100'000'000),
    each_lane(bytes_of(32)),
    each_lane(bytes_of(64)),
    each_lane(bytes_of(15)),
    each_lane(31),
    each_half(0, 0x010A'0000'0000'0000),
    each_lane(-1),
    each_lane(2),
    each_lane((1LL << 52) - 1),
    each_lane(exact_binary64_power_limit),
    each_lane(std::bit_cast<long long>(0x1p52)),
};

// x | x << 8 | x << 16 | ... within each lane: every byte from the first set one on.
CONV_AVX2_TARGET inline __m256i from_first(__m256i x) {
  x = _mm256_or_si256(x, _mm256_slli_si256(x, 1));
  x = _mm256_or_si256(x, _mm256_slli_si256(x, 2));
  x = _mm256_or_si256(x, _mm256_slli_si256(x, 4));
  return _mm256_or_si256(x, _mm256_slli_si256(x, 8));
}

// Two texts' bytes, sorted into classes: each class only in the text.
struct Classes {
  __m256i bytes;
  __m256i in_text;
  __m256i digits;  // each byte less '0'
  __m256i digit;
  __m256i point;
  __m256i minus;
  __m256i sign;
  __m256i marker;
  __m256i separator;
};

// The two texts' values and what is declined, for texts with an exponent among them or, without
// `exponents`, with none (marker is zero): then q is -k, and the value a quotient.
template <bool known_white_space, bool exponents>
[[gnu::always_inline]] CONV_AVX2_TARGET inline WideGroup two_values(const WideLaneConstants& c,
                                                                    const Classes& classes,
                                                                    const char* begin,
                                                                    const std::uint32_t* ends,
                                                                    __m256i lengths, float* out) {
  const __m256i in_text = classes.in_text;
  const __m256i digit = classes.digit;
  const __m256i point = classes.point;
  const __m256i minus = classes.minus;
  const __m256i sign = classes.sign;
  const __m256i separator = classes.separator;
  const __m256i digits = classes.digits;
  const __m256i zero = _mm256_setzero_si256();

  // The form. The number's first byte follows the separators; a sign may stand there and right
  // after the marker. Past the marker, any byte but those digits and that sign is out of place (a
  // second marker, a point), so the exponent is the sign and its digits.
  const __m256i from_point = from_first(point);
  const __m256i first = _mm256_andnot_si256(
      separator,
      _mm256_and_si256(_mm256_or_si256(_mm256_slli_si256(separator, 1), c.first_bytes), in_text));
  const __m256i classed =
      _mm256_or_si256(_mm256_or_si256(digit, point),
                      _mm256_or_si256(sign, _mm256_or_si256(classes.marker, separator)));
  __m256i out_of_place = _mm256_or_si256(
      _mm256_or_si256(_mm256_andnot_si256(classed, in_text), _mm256_cmpgt_epi8(lengths, c.longest)),
      _mm256_and_si256(point, _mm256_slli_si256(from_point, 1)));
  __m256i after_marker = zero;
  if constexpr (exponents) {
    const __m256i marker = classes.marker;
    const __m256i after = _mm256_slli_si256(marker, 1);
    after_marker = from_first(after);
    // An exponent of no digit: the text ends with the marker, or with the sign after it.
    const __m256i last = _mm256_andnot_si256(_mm256_srli_si256(in_text, 1), in_text);
    out_of_place = _mm256_or_si256(
        out_of_place,
        _mm256_or_si256(
            _mm256_or_si256(_mm256_andnot_si256(_mm256_or_si256(first, after), sign),
                            _mm256_and_si256(_mm256_or_si256(marker, point), after_marker)),
            _mm256_and_si256(last, _mm256_or_si256(marker, _mm256_and_si256(sign, after)))));
  } else {
    out_of_place = _mm256_or_si256(out_of_place, _mm256_andnot_si256(first, sign));
  }
  if constexpr (!known_white_space) {
    // Without the white space check, each separator in the text is looked at: white space (a
    // blank, or 0x09 to 0x0D) or out of place.
    const __m256i past_tab = _mm256_sub_epi8(classes.bytes, c.tab_chars);
    const __m256i white =
        _mm256_or_si256(_mm256_cmpeq_epi8(classes.bytes, c.blank_chars),
                        _mm256_cmpeq_epi8(_mm256_min_epu8(past_tab, c.white_space_span), past_tab));
    out_of_place = _mm256_or_si256(out_of_place, _mm256_andnot_si256(white, separator));
  }
  const __m256i significand_digits = _mm256_andnot_si256(after_marker, digit);
  const __m256i values = _mm256_and_si256(digits, significand_digits);

  // Counts and flags, by sums of each lane's bytes (in both of its halves), a field for each:
  // a count of up to 16 bytes fits five bits.
  const auto lane_sum = [zero](__m256i weighted) CONV_AVX2_TARGET {
    const __m256i halves = _mm256_sad_epu8(weighted, zero);
    return _mm256_add_epi64(halves, _mm256_shuffle_epi32(halves, 0x4E));
  };
  const auto lane_sums = [&c, &lane_sum](__m256i low_field, __m256i high_field) CONV_AVX2_TARGET {
    return lane_sum(_mm256_or_si256(_mm256_and_si256(low_field, c.low_bits),
                                    _mm256_and_si256(high_field, c.fifth_bits)));
  };
  // The significand's digits with the point squeezed out, moved by one in-lane shuffle until the
  // last is the lane's top byte (byte j takes byte j + end - 16, for `end` where the last digit
  // then lies); the digits after the point, k; the significand's digits, and a minus first.
  __m256i aligned;
  __m256i k;
  __m256i digit_counts;  // the significand's digits, and the exponent's
  __m256i minuses;       // a minus first, and one after the marker
  if constexpr (exponents) {
    // The digits after the point move down by one (none before it takes a byte that one moved
    // into): the last then lies m bytes into the text, for m the bytes before the marker but the
    // point.
    const __m256i squeezed =
        _mm256_or_si256(_mm256_srli_si256(_mm256_and_si256(from_point, values), 1),
                        _mm256_andnot_si256(from_point, values));
    const __m256i places = lane_sums(
        _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(after_marker, classes.marker), point),
                            in_text),
        _mm256_and_si256(from_point, significand_digits));
    digit_counts = lane_sums(significand_digits, _mm256_and_si256(after_marker, digit));
    minuses = lane_sums(_mm256_and_si256(minus, first),
                        _mm256_and_si256(minus, _mm256_slli_si256(classes.marker, 1)));
    k = _mm256_srli_epi64(places, 5);
    aligned = _mm256_shuffle_epi8(
        squeezed, _mm256_add_epi8(_mm256_shuffle_epi8(_mm256_and_si256(places, c.field), zero),
                                  c.places_less_16));
  } else {
    // The significand ends the text: the digits before the point move up by one instead (none
    // after it takes a byte that one moved into), so that the last stays at the text's last
    // byte, and the length alone places them. The bytes before the point are none in a text
    // without one: a point's from_point reaches its lane's top byte.
    const __m256i before_point = _mm256_andnot_si256(
        from_point, _mm256_and_si256(in_text, _mm256_shuffle_epi8(from_point, c.top_bytes)));
    const __m256i squeezed =
        _mm256_or_si256(_mm256_slli_si256(_mm256_and_si256(before_point, values), 1),
                        _mm256_andnot_si256(before_point, values));
    // One sum of three fields: the digits at weight 1, a minus first at 32, the digits after the
    // point at 64 (k below 16; 16 + 32 < 64).
    const __m256i counts = lane_sum(_mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(significand_digits, c.low_bits),
                        _mm256_and_si256(_mm256_and_si256(minus, first), c.fifth_bits)),
        _mm256_and_si256(_mm256_and_si256(from_point, significand_digits), c.sixth_bits)));
    digit_counts = _mm256_and_si256(counts, c.field);
    minuses = _mm256_srli_epi64(_mm256_and_si256(counts, c.fifth_bits), 5);
    k = _mm256_srli_epi64(counts, 6);
    aligned = _mm256_shuffle_epi8(squeezed, _mm256_add_epi8(lengths, c.places_less_16));
  }

  // n from the 16 digits: pairs, fours and eights as for the lane texts, then the two eights.
  const __m256i pairs = _mm256_maddubs_epi16(aligned, c.pair_weights);
  const __m256i fours = _mm256_madd_epi16(pairs, c.four_weights);
  const __m256i eights = _mm256_madd_epi16(_mm256_packus_epi32(fours, fours), c.eight_weights);
  const __m256i n =
      _mm256_add_epi64(_mm256_mul_epu32(eights, c.ten_to_eight), _mm256_srli_epi64(eights, 32));

  // Declined: a byte out of place, no digit before the marker, n of 2^52 or more (the conversion
  // below takes n below it); with an exponent, more than two digits after the marker and |q|
  // beyond the exact powers.
  const __m256i misplaced = _mm256_or_si256(out_of_place, _mm256_shuffle_epi32(out_of_place, 0x4E));
  __m256i declined = _mm256_or_si256(
      _mm256_xor_si256(_mm256_cmpeq_epi64(misplaced, zero), c.all_ones),
      _mm256_or_si256(_mm256_cmpeq_epi64(_mm256_and_si256(digit_counts, c.field), zero),
                      _mm256_cmpgt_epi64(n, c.below_two_52)));
  __m256i magnitude = k;
  __m256i q_negative = c.all_ones;
  if constexpr (exponents) {
    // The exponent's one or two digits end the text: moved to bytes 14 and 15, 10a + b.
    const __m256i exponent_values =
        _mm256_shuffle_epi8(_mm256_and_si256(digits, _mm256_and_si256(after_marker, digit)),
                            _mm256_add_epi8(lengths, c.places_less_16));
    const __m256i exponent_halves =
        _mm256_sad_epu8(_mm256_maddubs_epi16(exponent_values, c.exponent_weights), zero);
    const __m256i exponent =
        _mm256_add_epi64(exponent_halves, _mm256_shuffle_epi32(exponent_halves, 0x4E));
    // q = the exponent, with its sign, less k; and |q|.
    const __m256i exponent_minus = _mm256_sub_epi64(zero, _mm256_srli_epi64(minuses, 5));
    const __m256i q = _mm256_sub_epi64(
        _mm256_sub_epi64(_mm256_xor_si256(exponent, exponent_minus), exponent_minus), k);
    q_negative = _mm256_cmpgt_epi64(zero, q);
    magnitude = _mm256_sub_epi64(_mm256_xor_si256(q, q_negative), q_negative);
    declined = _mm256_or_si256(
        declined, _mm256_or_si256(_mm256_cmpgt_epi64(_mm256_srli_epi64(digit_counts, 5), c.two),
                                  _mm256_cmpgt_epi64(magnitude, c.power_limit)));
    minuses = _mm256_and_si256(minuses, c.field);
  }

  // n < 2^52 as a double: its bits under the exponent of 2^52, less 2^52, both steps exact; then
  // one product or quotient by the exact power, as q's sign says (without an exponent, k <= 15
  // and a quotient), and the sign of a first minus.
  const __m256d x = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(n, c.two_52)),
                                  _mm256_castsi256_pd(c.two_52));
  const __m256d power = _mm256_i64gather_pd(exact_binary64_powers_of_ten.data(),
                                            _mm256_andnot_si256(declined, magnitude), 8);
  __m256d value;
  if constexpr (exponents) {
    value = _mm256_blendv_pd(_mm256_mul_pd(x, power), _mm256_div_pd(x, power),
                             _mm256_castsi256_pd(q_negative));
  } else {
    (void)q_negative;
    value = _mm256_div_pd(x, power);
  }
  const __m256d signed_value =
      _mm256_xor_pd(value, _mm256_castsi256_pd(_mm256_slli_epi64(minuses, 63)));
  // Each value is in both halves of its lane: the first half's of each.
  const __m128 floats = _mm256_cvtpd_ps(signed_value);
  _mm_store_sd(reinterpret_cast<double*>(out),
               _mm_castps_pd(_mm_shuffle_ps(floats, floats, _MM_SHUFFLE(0, 0, 2, 0))));

  const auto lanes_of = [](__m256i mask) CONV_AVX2_TARGET {
    const auto halves = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(mask)));
    return (halves & 1) | (halves >> 1 & 2);
  };
  unsigned declined_lanes = lanes_of(declined);
  if constexpr (!known_white_space) {
    for (unsigned t = 0; t < 2; ++t) {
      if (!white_space_bytes[static_cast<unsigned char>(begin[ends[t]])]) declined_lanes |= 1u << t;
    }
  }
  return {declined_lanes, lanes_of(_mm256_cmpeq_epi64(n, zero)) & ~declined_lanes};
}

// Two texts, the first after begin + ends[0] and ending at begin + ends[1], the second after that
// and ending at begin + ends[2]; `lengths` holds each one's length (up to 17, for more) in every
// byte of its lane. Their values to out[0] and out[1], but for those declined; returns the
// declined and the zeros, a bit each a text.
template <bool known_white_space>
CONV_AVX2_TARGET inline WideGroup read_two_wide_texts(const WideLaneConstants& c, const char* begin,
                                                      const std::uint32_t* ends, __m256i lengths,
                                                      float* out) {
  const char* const texts[2] = {begin + ends[0] + 1, begin + ends[1] + 1};
  const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(texts[1]),
                                            reinterpret_cast<const __m128i*>(texts[0]));
  const __m256i in_text = _mm256_cmpgt_epi8(lengths, c.places);
  const __m256i digits = _mm256_sub_epi8(bytes, c.zero_chars);
  const __m256i minus = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, c.minus_chars), in_text);
  const Classes classes{
      .bytes = bytes,
      .in_text = in_text,
      .digits = digits,
      .digit =
          _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(digits, c.nines), digits), in_text),
      .point = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, c.point_chars), in_text),
      .minus = minus,
      .sign =
          _mm256_or_si256(minus, _mm256_and_si256(_mm256_cmpeq_epi8(bytes, c.plus_chars), in_text)),
      .marker = _mm256_and_si256(
          _mm256_cmpeq_epi8(_mm256_or_si256(bytes, c.lower_case), c.marker_chars), in_text),
      .separator = _mm256_and_si256(
          _mm256_cmpeq_epi8(_mm256_max_epu8(bytes, c.separator_top), c.separator_top), in_text)};
  // Most files write their numbers all with an exponent or all without one.
  if (_mm256_testz_si256(classes.marker, classes.marker) != 0) {
    return two_values<known_white_space, false>(c, classes, begin, ends, lengths, out);
  }
  return two_values<known_white_space, true>(c, classes, begin, ends, lengths, out);
}

}  // namespace wide

// The constants, through a pointer the compiler cannot see through.
inline const wide::WideLaneConstants& wide_lane_constants() {
  const wide::WideLaneConstants* constants = &wide::wide_lane_constants;
  __asm__("" : "+r"(constants));
  return *constants;
}

// Four texts: text i after begin + ends[i] and ending at begin + ends[i + 1]. Their values to
// out[0] to out[3], but for those declined; returns the declined and the zeros.
template <bool known_white_space>
CONV_AVX2_TARGET inline WideGroup read_four_wide_texts(const wide::WideLaneConstants& c,
                                                       const char* begin, const std::uint32_t* ends,
                                                       float* out) {
  // Each length, end less end less the separator, in 32 bits (a padding lane's wraps), capped
  // at 17 so that it fits a byte and still counts as too long.
  const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends));
  const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + 1));
  const __m128i lengths = _mm_min_epu32(
      _mm_sub_epi32(_mm_sub_epi32(own, previous), _mm_set1_epi32(1)), _mm_set1_epi32(17));
  // Four texts longer than a lane (the long forms, or their padding) are declined at once.
  const __m128i too_long = _mm_cmpgt_epi32(lengths, _mm_set1_epi32(vector_texts::wide_text_bytes));
  if (_mm_movemask_ps(_mm_castsi128_ps(too_long)) == 0xF) return {0xF, 0};
  const __m256i both = _mm256_broadcastsi128_si256(lengths);
  const WideGroup low = wide::read_two_wide_texts<known_white_space>(
      c, begin, ends, _mm256_shuffle_epi8(both, c.lengths_0_and_1), out);
  const WideGroup high = wide::read_two_wide_texts<known_white_space>(
      c, begin, ends + 2, _mm256_shuffle_epi8(both, c.lengths_2_and_3), out + 2);
  return {low.declined | high.declined << 2, low.zeros | high.zeros << 2};
}

}  // namespace conv::avx2

#endif
