// The avx512 kind's wide lanes (vector/wide_lanes.hpp): four wide texts in one 512-bit register,
// a 128-bit lane each. Byte compares sort the bytes into masks, one bit a byte, each text's 16
// bits a field of a 64-bit integer, and the form is checked on those integers, four texts at
// once, with the in-field steps below. Sums of bytes give the counts; the point is squeezed out
// and one in-lane shuffle aligns the digits; multiply-add steps give n < 10^16; one product or
// quotient by the exact power of ten (two permutes of a table in registers) gives the value. A
// group without an exponent takes a shorter way: the length alone aligns its digits, and its
// values are quotients by 10^k.
//
// Promise: read_four_wide_texts gives, for each of its four texts, the value short_text_value
// (reading/short_text.hpp) gives it, or declines it; it marks the declined texts and the zeros.
// 16 bytes must be readable from the byte after each separator.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/bulk/avx512/masks.hpp"
#include "conversion/bulk/vector/lane_texts.hpp"
#include "conversion/bulk/vector/targets.hpp"
#include "conversion/bulk/vector/text_groups.hpp"
#include "conversion/bulk/vector/wide_lanes.hpp"
#include "conversion/reading/characters.hpp"
#include "conversion/reading/short_decimal.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

namespace conv::avx512 {
namespace wide {

// A bit for each byte of the register, text t's bytes at bits 16t to 16t + 15.
using ByteMask = std::uint64_t;
inline constexpr ByteMask field_lows = 0x0001'0001'0001'0001;
inline constexpr ByteMask field_tops = 0x8000'8000'8000'8000;

// Each byte's bit moved to the byte after it, and to the byte before it, within its text.
constexpr ByteMask next_bytes(ByteMask x) {
  return (x << 1) & ~field_lows;
}
constexpr ByteMask previous_bytes(ByteMask x) {
  return (x >> 1) & ~field_tops;
}

// Every byte from the first marked one on, in each text: x | -x in each 16-bit field. -x is
// ~x + 1, the one added to the low 15 bits, whose carry reaches at most the field's top bit, and
// the top bit then made the sum's.
constexpr ByteMask from_first(ByteMask x) {
  const ByteMask inverse = ~x;
  return x | (((inverse & ~field_tops) + field_lows) ^ (inverse & field_tops));
}
static_assert(from_first(0x0000'0100'0000'0008) == 0x0000'FF00'0000'FFF8);
static_assert(from_first(0x8000'0001'0000'0000) == 0x8000'FFFF'0000'0000);

// The four texts' 64-bit halves as the table below holds them, the first of each lane its low
// half.
struct alignas(64) Halves {
  long long half[8];
};

constexpr Halves each_half(long long low, long long high) {
  return {{low, high, low, high, low, high, low, high}};
}
constexpr Halves each_half(long long value) {
  return each_half(value, value);
}

// Eight of the exact powers, from 10^first on (10^22 the last; the lanes past it hold 1).
constexpr Halves powers_from(unsigned first) {
  Halves powers{};
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned k = first + i;
    powers.half[i] = std::bit_cast<long long>(
        k < exact_binary64_powers_of_ten.size() ? exact_binary64_powers_of_ten[k] : 1.0);
  }
  return powers;
}
static_assert(exact_binary64_powers_of_ten.size() <= 24);

// The constants, in memory and read through a pointer the compiler cannot see through (as known
// values, they would be made anew in registers in every step).
struct Constants {
  Halves zero_chars;
  Halves ten;
  Halves point_chars;
  Halves minus_chars;
  Halves plus_chars;
  Halves lower_case;
  Halves marker_chars;
  Halves separator_top;
  Halves blank_chars;
  Halves tab_chars;
  Halves white_space_span;  // '\r' - '\t' + 1
  Halves places;            // 0 to 15 in each lane
  Halves places_less_16;    // -16 to -1 in each lane
  Halves length_bytes;      // the permutation that spreads text t's 32-bit length over lane t
  Halves ones;              // 1 in every byte
  Halves fifth_bits;        // 32 in every byte: a sum's second field
  Halves sixth_bits;        // 64 in every byte: a sum's third field
  Halves field;             // a sum's first field
  Halves pair_weights;
  Halves four_weights;
  Halves eight_weights;
  Halves ten_to_eight;
  Halves exponent_weights;  // 10 and 1 at each lane's bytes 14 and 15
  Halves below_two_52;
  Halves power_limit;
  Halves two_52;  // as a double
  Halves sign_bit;
  Halves powers_0;   // 10^0 to 10^7
  Halves powers_8;   // 10^8 to 10^15
  Halves powers_16;  // 10^16 to 10^22
};

using vector_texts::bytes_of;

constexpr long long length_spread(unsigned lane) {
  return static_cast<long long>(0x0101'0101'0101'0101ULL * (4 * lane));
}

inline constexpr Constants constants = {
    each_half(bytes_of('0')),
    each_half(bytes_of(10)),
    each_half(bytes_of('.')),
    each_half(bytes_of('-')),
    each_half(bytes_of('+')),
    each_half(bytes_of(0x20)),
    each_half(bytes_of('e')),
    each_half(bytes_of(0x20)),
    each_half(bytes_of(' ')),
    each_half(bytes_of('\t')),
    each_half(bytes_of('\r' - '\t' + 1)),
    each_half(0x0706050403020100, 0x0F0E0D0C0B0A0908),
    each_half(static_cast<long long>(0xF7F6F5F4F3F2F1F0ULL),
              static_cast<long long>(0xFFFEFDFCFBFAF9F8ULL)),
    {{length_spread(0), length_spread(0), length_spread(1), length_spread(1), length_spread(2),
      length_spread(2), length_spread(3), length_spread(3)}},
    each_half(bytes_of(1)),
    each_half(bytes_of(32)),
    each_half(bytes_of(64)),
    each_half(31),
    each_half(vector_texts::pair_weights),
    each_half(vector_texts::four_weights),
    each_half(vector_texts::four_digits | vector_texts::four_digits << 32 | 0x0001'0000'0001'0000),
    each_half(100'000'000),
    each_half(0, 0x010A'0000'0000'0000),
    each_half((1LL << 52) - 1),
    each_half(exact_binary64_power_limit),
    each_half(std::bit_cast<long long>(0x1p52)),
    each_half(static_cast<long long>(0x8000'0000'0000'0000ULL)),
    powers_from(0),
    powers_from(8),
    powers_from(16),
};

CONV_AVX512_TARGET inline __m512i load(const Halves& halves) {
  return _mm512_load_si512(halves.half);
}

CONV_AVX512_TARGET inline __mmask64 as_mask(ByteMask x) {
  return _cvtu64_mask64(x);
}

// `weights` added to the bytes of `field`: one field of a sum of bytes.
CONV_AVX512_TARGET inline __m512i add_field(__m512i bytes, ByteMask field, __m512i weights) {
  return _mm512_mask_add_epi8(bytes, as_mask(field), bytes, weights);
}

}  // namespace wide

// The constants, through a pointer the compiler cannot see through.
inline const wide::Constants& wide_lane_constants() {
  const wide::Constants* constants = &wide::constants;
  __asm__("" : "+r"(constants));
  return *constants;
}

namespace wide {

// A group's four texts as loaded and sorted into classes.
struct Classes {
  __m512i digits;        // each byte less '0'
  __m512i length_bytes;  // each text's length (up to 17, for more) in every byte of its lane
  unsigned too_long;     // a bit for each text longer than its lane
  ByteMask in_text;
  ByteMask digit;
  ByteMask point;
  ByteMask minus;
  ByteMask sign;
  ByteMask marker;
  ByteMask separator;
  ByteMask not_white;  // the bytes that are neither white space nor of 0x21 or more
};

// The four texts' values and what is declined, for texts with an exponent among them or, without
// `exponents`, with none (marker is zero): then q is -k, and the value a quotient.
template <bool known_white_space, bool exponents>
[[gnu::always_inline]] CONV_AVX512_TARGET inline vector_texts::WideGroup four_values(
    const Constants& c, const Classes& classes, const char* begin, const std::uint32_t* ends,
    float* out) {
  const ByteMask in_text = classes.in_text;
  const ByteMask digit = classes.digit;
  const ByteMask point = classes.point;
  const ByteMask minus = classes.minus;
  const ByteMask sign = classes.sign;
  const ByteMask marker = exponents ? classes.marker : 0;
  const ByteMask separator = classes.separator;
  const __m512i digits = classes.digits;

  // The form, as in the avx2 kind's wide lanes. The number's first byte follows the separators;
  // a sign may stand there and right after the marker. Past the marker, any byte but those
  // digits and that sign is out of place (a second marker, a point).
  const ByteMask after_marker = exponents ? from_first(next_bytes(marker)) : 0;
  const ByteMask from_point = from_first(point);
  const ByteMask first = (next_bytes(separator) | field_lows) & in_text & ~separator;
  const ByteMask classed = digit | point | sign | marker | separator;
  const ByteMask last = in_text & ~previous_bytes(in_text);
  ByteMask out_of_place = (in_text & ~classed) | (marker & after_marker) |
                          (point & (next_bytes(from_point) | after_marker)) |
                          (sign & ~(first | next_bytes(marker))) |
                          // An exponent of no digit: the text ends with the marker, or with the
                          // sign after it.
                          (last & (marker | (sign & next_bytes(marker))));
  // Without the white space check, each separator in the text is looked at: white space (a
  // blank, or 0x09 to 0x0D) or out of place.
  if constexpr (!known_white_space) out_of_place |= separator & classes.not_white;
  const ByteMask significand_digits = digit & ~after_marker;

  // Counts and flags, by sums of each lane's bytes (in both of its halves): two fields a sum, the
  // second at weight 32, since a count of up to 16 bytes fits five bits.
  const __m512i zero = _mm512_setzero_si512();
  const auto lane_sum = [zero](__m512i weighted) CONV_AVX512_TARGET {
    const __m512i halves = _mm512_sad_epu8(weighted, zero);
    return _mm512_add_epi64(halves, _mm512_maskz_shuffle_epi32(every_dword, halves, _MM_PERM_BADC));
  };
  const auto lane_sums = [&c, &lane_sum](ByteMask low_field,
                                         ByteMask high_field) CONV_AVX512_TARGET {
    return lane_sum(add_field(_mm512_maskz_mov_epi8(as_mask(low_field), load(c.ones)), high_field,
                              load(c.fifth_bits)));
  };
  // The significand's digits with the point squeezed out, moved by one in-lane shuffle until the
  // last is the lane's top byte: byte j takes byte j + end - 16, for `end` where the last digit
  // then lies.
  const auto align = [&c](ByteMask moved, ByteMask kept, int by, __m512i digits_values,
                          __m512i end_bytes) CONV_AVX512_TARGET {
    const __m512i moved_values = _mm512_maskz_mov_epi8(as_mask(moved), digits_values);
    const __m512i squeezed = _mm512_mask_mov_epi8(
        by > 0 ? _mm512_bslli_epi128(moved_values, 1) : _mm512_bsrli_epi128(moved_values, 1),
        as_mask(kept), digits_values);
    return _mm512_shuffle_epi8(squeezed, _mm512_add_epi8(end_bytes, load(c.places_less_16)));
  };
  __m512i aligned;
  __m512i k;               // the digits after the point
  __m512i digit_counts;    // the significand's digits, and the exponent's
  __m512i minuses = zero;  // with an exponent: a minus first, and one after the marker
  __mmask8 first_minus;
  if constexpr (exponents) {
    // The digits after the point move down by one (none before it takes a byte that one moved
    // into): the last then lies m bytes into the text, for m the bytes before the marker but the
    // point.
    const __m512i places =
        lane_sums(in_text & ~(after_marker | marker | point), from_point & significand_digits);
    digit_counts = lane_sums(significand_digits, after_marker & digit);
    minuses = lane_sums(minus & first, minus & next_bytes(marker));
    k = _mm512_maskz_srli_epi64(every_lane, places, 5);
    first_minus = _mm512_test_epi64_mask(minuses, load(c.field));
    aligned = align(significand_digits & from_point, significand_digits & ~from_point, -1, digits,
                    _mm512_shuffle_epi8(_mm512_and_si512(places, load(c.field)), zero));
  } else {
    // The significand ends the text: the digits before the point move up by one instead (none
    // after it takes a byte that one moved into), so that the last stays at the text's last
    // byte, and the length alone places them. The bytes before the point are none in a text
    // without one: a point's from_point reaches its field's top bit.
    const ByteMask with_point = from_point & field_tops;
    const ByteMask before_point =
        in_text & ~from_point & (with_point | (with_point - (with_point >> 15)));
    // One sum of three fields: the digits at weight 1, a minus first at 32, the digits after the
    // point at 64 (k below 16; 16 + 32 < 64).
    digit_counts = lane_sum(
        add_field(add_field(_mm512_maskz_mov_epi8(as_mask(significand_digits), load(c.ones)),
                            minus & first, load(c.fifth_bits)),
                  from_point & significand_digits, load(c.sixth_bits)));
    k = _mm512_maskz_srli_epi64(every_lane, digit_counts, 6);
    first_minus = _mm512_test_epi64_mask(digit_counts, load(c.fifth_bits));
    aligned = align(significand_digits & before_point, significand_digits & ~before_point, 1,
                    digits, classes.length_bytes);
  }

  // n from the 16 digits: pairs, fours and eights as for the lane texts, then the two eights.
  const __m512i pairs = _mm512_maddubs_epi16(aligned, load(c.pair_weights));
  const __m512i fours = _mm512_madd_epi16(pairs, load(c.four_weights));
  const __m512i eights =
      _mm512_madd_epi16(_mm512_packus_epi32(fours, fours), load(c.eight_weights));
  const __m512i n =
      _mm512_add_epi64(_mm512_maskz_mul_epu32(every_lane, eights, load(c.ten_to_eight)),
                       _mm512_maskz_srli_epi64(every_lane, eights, 32));

  // |q| and its sign: without an exponent, k and q <= 0.
  __m512i magnitude = k;
  __mmask8 q_negative = every_lane;
  __mmask8 beyond = 0;  // the texts whose exponent has more than two digits, or |q| > 22
  if constexpr (exponents) {
    // The exponent's one or two digits end the text: moved to bytes 14 and 15, 10a + b, summed
    // into the lane's second half only. From here on each text is its lane's second 64-bit half.
    const __m512i exponent_values =
        _mm512_shuffle_epi8(_mm512_maskz_mov_epi8(as_mask(after_marker & digit), digits),
                            _mm512_add_epi8(classes.length_bytes, load(c.places_less_16)));
    const __m512i exponent =
        _mm512_sad_epu8(_mm512_maddubs_epi16(exponent_values, load(c.exponent_weights)), zero);
    // q = the exponent, with its sign, less k.
    const __mmask8 exponent_minus = _mm512_test_epi64_mask(minuses, load(c.fifth_bits));
    const __m512i q =
        _mm512_sub_epi64(_mm512_mask_sub_epi64(exponent, exponent_minus, zero, exponent), k);
    q_negative = _mm512_cmplt_epi64_mask(q, zero);
    magnitude = _mm512_maskz_abs_epi64(every_lane, q);
    beyond = _mm512_cmpge_epu64_mask(digit_counts, _mm512_set1_epi64(3 * 32)) |
             _mm512_cmpgt_epu64_mask(magnitude, load(c.power_limit));
  }

  // Declined: a byte out of place, no digit before the marker, more than two after it (a sum of
  // 3 * 32 or more), n of 2^52 or more (the conversion below takes n below it), |q| beyond the
  // exact powers, a text longer than its lane.
  const __mmask64 misplaced_bytes = as_mask(out_of_place);
  const auto misplaced = static_cast<unsigned>(
      _mm512_test_epi64_mask(_mm512_movm_epi8(misplaced_bytes), _mm512_movm_epi8(misplaced_bytes)));
  const unsigned declined_halves =
      ((misplaced | misplaced << 1) & 0xAA) | _pdep_u32(classes.too_long, 0xAA) |
      static_cast<unsigned>(_mm512_testn_epi64_mask(digit_counts, load(c.field)) |
                            _mm512_cmpgt_epu64_mask(n, load(c.below_two_52)) | beyond);

  // n < 2^52 as a double: its bits under the exponent of 2^52, less 2^52, both steps exact; then
  // one product or quotient by the exact power, as q's sign says, and the sign of a first minus.
  const __m512d two_52 = _mm512_castsi512_pd(load(c.two_52));
  const __m512d x = _mm512_sub_pd(_mm512_castsi512_pd(_mm512_or_si512(n, load(c.two_52))), two_52);
  __m512d power = _mm512_permutex2var_pd(_mm512_castsi512_pd(load(c.powers_0)), magnitude,
                                         _mm512_castsi512_pd(load(c.powers_8)));
  __m512d value;
  if constexpr (exponents) {
    power =
        _mm512_mask_permutexvar_pd(power, _mm512_cmpge_epu64_mask(magnitude, _mm512_set1_epi64(16)),
                                   magnitude, _mm512_castsi512_pd(load(c.powers_16)));
    value = _mm512_mask_div_pd(_mm512_mul_pd(x, power), q_negative, x, power);
  } else {
    // k <= 15: 10^k is among the first sixteen.
    (void)q_negative;
    value = _mm512_div_pd(x, power);
  }
  const __m512i signed_value = _mm512_mask_xor_epi64(_mm512_castpd_si512(value), first_minus,
                                                     _mm512_castpd_si512(value), load(c.sign_bit));
  // Each text's value is its lane's second half.
  _mm_storeu_ps(
      out, _mm256_castps256_ps128(_mm512_maskz_cvtpd_ps(
               every_lane, _mm512_maskz_compress_pd(0xAA, _mm512_castsi512_pd(signed_value)))));

  unsigned declined = _pext_u32(declined_halves, 0xAA);
  if constexpr (!known_white_space) {
    for (unsigned t = 0; t < 4; ++t) {
      if (!white_space_bytes[static_cast<unsigned char>(begin[ends[t]])]) declined |= 1u << t;
    }
  }
  const unsigned zeros = _pext_u32(static_cast<unsigned>(_mm512_testn_epi64_mask(n, n)), 0xAA);
  return {declined, zeros & ~declined};
}

}  // namespace wide

// Four texts: text i after begin + ends[i] and ending at begin + ends[i + 1]. Their values to
// out[0] to out[3], but for those declined; returns the declined and the zeros.
template <bool known_white_space>
CONV_AVX512_TARGET inline vector_texts::WideGroup read_four_wide_texts(const wide::Constants& c,
                                                                       const char* begin,
                                                                       const std::uint32_t* ends,
                                                                       float* out) {
  using wide::load;
  // Each length, end less end less the separator, in 32 bits (a padding lane's wraps), capped
  // at 17 so that it fits a byte and still counts as too long.
  const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends));
  const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + 1));
  const __m128i lengths = _mm_min_epu32(
      _mm_sub_epi32(_mm_sub_epi32(own, previous), _mm_set1_epi32(1)), _mm_set1_epi32(17));
  // Four texts longer than a lane (the long forms, or their padding) are declined at once.
  const auto too_long = static_cast<unsigned>(
      _mm_cmpgt_epu32_mask(lengths, _mm_set1_epi32(vector_texts::wide_text_bytes)));
  if (too_long == 0xF) return {0xF, 0};

  const auto text = [&](int t) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + ends[t] + 1));
  };
  const __m512i bytes = _mm512_maskz_inserti64x4(
      every_lane, _mm512_castsi256_si512(_mm256_set_m128i(text(1), text(0))),
      _mm256_set_m128i(text(3), text(2)), 1);
  const __m512i length_bytes = _mm512_maskz_permutexvar_epi8(every_byte, load(c.length_bytes),
                                                             _mm512_zextsi128_si512(lengths));
  const __mmask64 in_text = _mm512_cmpgt_epi8_mask(length_bytes, load(c.places));

  // The classes, each only in the text.
  const __m512i digits = _mm512_sub_epi8(bytes, load(c.zero_chars));
  wide::Classes classes{
      .digits = digits,
      .length_bytes = length_bytes,
      .too_long = too_long,
      .in_text = _cvtmask64_u64(in_text),
      .digit = _cvtmask64_u64(_mm512_mask_cmplt_epu8_mask(in_text, digits, load(c.ten))),
      .point = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(in_text, bytes, load(c.point_chars))),
      .minus = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(in_text, bytes, load(c.minus_chars))),
      .sign = 0,
      .marker = _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(
          in_text, _mm512_or_si512(bytes, load(c.lower_case)), load(c.marker_chars))),
      .separator =
          _cvtmask64_u64(_mm512_mask_cmple_epu8_mask(in_text, bytes, load(c.separator_top))),
      .not_white = 0};
  classes.sign = classes.minus |
                 _cvtmask64_u64(_mm512_mask_cmpeq_epi8_mask(in_text, bytes, load(c.plus_chars)));
  if constexpr (!known_white_space) {
    classes.not_white = ~_cvtmask64_u64(
        _kor_mask64(_mm512_cmpeq_epi8_mask(bytes, load(c.blank_chars)),
                    _mm512_cmplt_epu8_mask(_mm512_sub_epi8(bytes, load(c.tab_chars)),
                                           load(c.white_space_span))));
  }
  // Most files write their numbers all with an exponent or all without one.
  if (classes.marker == 0) {
    return wide::four_values<known_white_space, false>(c, classes, begin, ends, out);
  }
  return wide::four_values<known_white_space, true>(c, classes, begin, ends, out);
}

}  // namespace conv::avx512

#endif
