// Four texts in one 256-bit register, one 64-bit lane each: the eight bytes from the byte after
// the white space byte before the text, of which the first `length` are the text. Byte compares
// find the digits, the point and the sign; the point is squeezed out by moving the bytes before it
// up by one; the digits are moved up until the last is the lane's top byte, so that the bytes below
// read as leading zeros; multiply-add steps give their value n < 10^8. The value of the text is
// then n / 10^k, k the digits after the point, by one division in binary64 and a conversion to
// binary32.
//
// Why that is the reader's value: the reader rounds the text's exact value to binary64 and that to
// binary32. n < 2^53 and 10^k <= 10^7 are exact doubles, so the division, rounded once, gives the
// binary64 nearest to n / 10^k (the compiler is not asked to fuse or reorder anything, and the
// rounding mode is the default nearest-even), and the conversion rounds that on to binary32. A
// minus sign flips the sign bit of the quotient, which commutes with both roundings (and gives -0
// for "-0", as the reader does).
#include "conversion/bulk/short_texts_avx2.hpp"

#if CONV_BULK_AVX2

#include <immintrin.h>

#include <bit>

#include "conversion/bulk/short_text_groups.hpp"
#include "conversion/io/byte_streams.hpp"
#include "conversion/numeric/byte_order.hpp"

namespace conv {
namespace {

// Eight bytes at p, the first in the lowest byte, as a vector lane takes them.
CONV_AVX2_TARGET inline long long eight_bytes_at(const char* p) {
  return static_cast<long long>(load_eight_bytes(p));
}

// The constants of read_four_texts, in memory and read through a pointer the compiler cannot see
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
  __m256i seventy_two;  // in each 32-bit place
  __m256i power_tops;   // the top 32 bits of 10^0 to 10^7 in binary64
};

constexpr long long bytes_of(char byte) {
  return static_cast<long long>(0x0101010101010101 * static_cast<unsigned char>(byte));
}

constexpr long long top_of(double power) {
  return static_cast<long long>(std::bit_cast<unsigned long long>(power) >> 32);
}

alignas(32) constexpr TextConstants text_constants = {
    {1, 1, 1, 1},
    {bytes_of('0'), bytes_of('0'), bytes_of('0'), bytes_of('0')},
    {bytes_of(9), bytes_of(9), bytes_of(9), bytes_of(9)},
    {0xFF, 0xFF, 0xFF, 0xFF},
    {bytes_of('-'), bytes_of('-'), bytes_of('-'), bytes_of('-')},
    {bytes_of('+'), bytes_of('+'), bytes_of('+'), bytes_of('+')},
    {bytes_of('.'), bytes_of('.'), bytes_of('.'), bytes_of('.')},
    {bytes_of('\t'), bytes_of('\t'), bytes_of('\t'), bytes_of('\t')},
    {bytes_of(' '), bytes_of(' '), bytes_of(' '), bytes_of(' ')},
    {bytes_of('\r' - '\t'), bytes_of('\r' - '\t'), bytes_of('\r' - '\t'), bytes_of('\r' - '\t')},
    {bytes_of(1), bytes_of(1), bytes_of(1), bytes_of(1)},
    {-1, -1, -1, -1},
    {72 * 0x1'0000'0001LL, 72 * 0x1'0000'0001LL, 72 * 0x1'0000'0001LL, 72 * 0x1'0000'0001LL},
    {top_of(1e0) | top_of(1e1) << 32, top_of(1e2) | top_of(1e3) << 32,
     top_of(1e4) | top_of(1e5) << 32, top_of(1e6) | top_of(1e7) << 32}};

static_assert(stream_buffer_size + InputBuffer::readable_past < std::size_t{1} << 20);

// ends[0] is the end before the first of the four texts, ends[1] to ends[4] their own ends; the
// values go to out[0] to out[3]. With check_separators false, the caller knows that every byte
// before a text is white space.
template <bool check_separators>
CONV_AVX2_TARGET inline GroupTaken read_four_texts(const TextConstants& c, const char* begin,
                                                   const std::uint32_t* ends, float* out) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i bytes =
      _mm256_set_epi64x(eight_bytes_at(begin + ends[3] + 1), eight_bytes_at(begin + ends[2] + 1),
                        eight_bytes_at(begin + ends[1] + 1), eight_bytes_at(begin + ends[0] + 1));
  // 64 - 8 * length: the shift that keeps the text's bytes, and later the one that brings its last
  // byte to the top; a shift of 64 or more gives zero, so a lane of more than eight bytes, or a
  // padding lane, has no text bytes and no digit. It is 72 - 8 * d in 32 bits, with d = own -
  // previous = length + 1: d is 0 for a padding lane (72), at most 9 for up to eight bytes, and
  // otherwise below 2^20 (an offset in the input buffer), where 72 - 8 * d wraps to 2^32 - 2^23 or
  // more.
  const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends));
  const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ends + 1));
  const __m256i room = _mm256_cvtepu32_epi64(_mm_sub_epi32(
      _mm256_castsi256_si128(c.seventy_two), _mm_slli_epi32(_mm_sub_epi32(own, previous), 3)));
  const __m256i text = _mm256_srlv_epi64(c.all_ones, room);

  const __m256i digits = _mm256_sub_epi8(bytes, c.zero_chars);
  const __m256i is_digit = _mm256_cmpeq_epi8(_mm256_min_epu8(digits, c.nines), digits);
  // The bytes that are a minus; only the first one's counts, as the sign.
  const __m256i minus_bytes = _mm256_cmpeq_epi8(bytes, c.minus_chars);
  const __m256i is_sign = _mm256_and_si256(
      _mm256_or_si256(minus_bytes, _mm256_cmpeq_epi8(bytes, c.plus_chars)), c.first_byte);
  const __m256i point = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, c.point_chars), text);
  const __m256i text_digits = _mm256_and_si256(is_digit, text);

  // The byte before the text ended the text before it, as any byte up to 0x20 does; the reader
  // skips it only when it is white space (a tab, a line feed, a vertical tab, a form feed, a
  // carriage return, 0x09 to 0x0D, or a blank).
  __m256i after_white_space = c.all_ones;
  if constexpr (check_separators) {
    const __m256i separators =
        _mm256_set_epi64x(begin[ends[3]], begin[ends[2]], begin[ends[1]], begin[ends[0]]);
    const __m256i past_tab = _mm256_sub_epi8(separators, c.tab_chars);
    const __m256i white_space = _mm256_and_si256(
        _mm256_or_si256(_mm256_cmpeq_epi8(separators, c.blank_chars),
                        _mm256_cmpeq_epi8(_mm256_min_epu8(past_tab, c.white_space_span), past_tab)),
        c.first_byte);
    after_white_space = _mm256_xor_si256(_mm256_cmpeq_epi64(white_space, zero), c.all_ones);
  }
  // A lane is taken when it follows white space, every text byte is a digit, the point or a
  // leading sign, there is at most one point, and at least one digit.
  const __m256i point_bits = _mm256_and_si256(point, c.low_bits);
  const __m256i second_point =
      _mm256_and_si256(point_bits, _mm256_sub_epi64(point_bits, c.one_each));
  const __m256i other_bytes =
      _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(is_digit, point), is_sign), text);
  const __m256i no_digit = _mm256_cmpeq_epi64(text_digits, zero);
  const __m256i taken = _mm256_and_si256(
      after_white_space,
      _mm256_andnot_si256(no_digit,
                          _mm256_cmpeq_epi64(_mm256_or_si256(other_bytes, second_point), zero)));

  // The point squeezed out: the bytes below it move up by one, over it.
  const __m256i no_point = _mm256_cmpeq_epi64(point_bits, zero);
  const __m256i lowest_point = _mm256_and_si256(point_bits, _mm256_sub_epi64(zero, point_bits));
  const __m256i below_point =
      _mm256_andnot_si256(no_point, _mm256_sub_epi64(lowest_point, c.one_each));
  const __m256i digit_values = _mm256_and_si256(digits, text_digits);
  const __m256i squeezed =
      _mm256_or_si256(_mm256_slli_epi64(_mm256_and_si256(digit_values, below_point), 8),
                      _mm256_andnot_si256(below_point, digit_values));
  // The last digit to the top byte; the first byte is then the most significant.
  const __m256i aligned = _mm256_sllv_epi64(squeezed, room);
  // Pairs (10a + b), fours (100p + q), then eight: the top four times 10^4 plus the low four.
  const __m256i pairs = _mm256_maddubs_epi16(aligned, _mm256_set1_epi16(0x010A));
  const __m256i fours = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00010064));
  const __m256i n = _mm256_add_epi64(_mm256_mul_epu32(fours, _mm256_set1_epi64x(10000)),
                                     _mm256_srli_epi64(fours, 32));

  // k: the text bytes after the point, summed per lane.
  const __m256i after_point =
      _mm256_andnot_si256(no_point, _mm256_andnot_si256(_mm256_or_si256(below_point, point), text));
  const __m256i k = _mm256_sad_epu8(_mm256_and_si256(after_point, c.low_bits), zero);
  // 10^k for k <= 7 has at most 24 significant bits (10^7 < 2^24), so its low 32 bits in binary64
  // are zero and the table of its top 32 bits is one register: each lane's k (in its low 32 bits)
  // picks its power's top, which a shift puts in place.
  const __m256d divisor =
      _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_permutevar8x32_epi32(c.power_tops, k), 32));
  // n < 2^52 as a double: its bits under the exponent of 2^52, less 2^52; both steps exact.
  const __m256d two_52 = _mm256_set1_pd(0x1p52);
  const __m256d numerator =
      _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(n, _mm256_castpd_si256(two_52))), two_52);
  const __m256d sign = _mm256_castsi256_pd(_mm256_slli_epi64(minus_bytes, 63));
  _mm_storeu_ps(out, _mm256_cvtpd_ps(_mm256_xor_pd(_mm256_div_pd(numerator, divisor), sign)));

  const auto taken_lanes = static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(taken)));
  const auto zero_lanes =
      static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpeq_epi64(n, zero))));
  // The lanes up to the first declined one, and up to and with the first zero among them: a bit
  // for each lane that the taken ones stop before, the lowest of them the count.
  const unsigned stops = (~taken_lanes & 0xF) | zero_lanes << 1;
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

}  // namespace

CONV_AVX2_TARGET std::size_t read_short_texts_avx2(const char* begin, const std::uint32_t* ends,
                                                   std::size_t count, float* values) {
  const TextConstants* constants = &text_constants;
  __asm__("" : "+r"(constants));
  return read_short_texts_in_groups<4, 32>(
      [&](auto check, const std::uint32_t* group_ends, float* out) CONV_AVX2_TARGET {
        return read_four_texts<decltype(check)::value>(*constants, begin, group_ends, out);
      },
      [](const char* bytes, std::size_t size)
          CONV_AVX2_TARGET { return no_other_control_bytes(bytes, size); },
      begin, ends, count, values);
}

}  // namespace conv

#endif
