// The answer text: a binary32 value in six-decimal fixed form.
//
// Promise: the exact value of the float rounded to six decimals, ties to even; a minus sign only
// when a written digit is not zero; integer digits without leading zeros (the whole exact
// expansion, however large); "Inf" and "-Inf" for the infinities, "NaN" for
// a NaN (which the programs never produce). Locale-free and without
// floating-point arithmetic.
//
// The common case, a magnitude below 2^23, is inline so that the bulk loop compiles it in; the
// rest is out of line.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace conv {

// The longest answer text: a sign, 39 integer digits, the point and six decimals.
inline constexpr std::size_t max_answer_text = 47;

namespace detail {

// The eight decimal digits of v < 10^8, leading zeros included, as byte values 0 to 9 with the
// first digit in the lowest byte. The divisions run in parallel lanes of one 64-bit word: two
// 32-bit lanes of four digits split by 100, then four 16-bit lanes of two digits split by 10,
// each by a multiply and shift (exact for every lane value, checked below). No lane's product
// reaches the next lane, and what a shift brings down from the next lane is masked off.
constexpr std::uint64_t eight_digit_values(std::uint32_t v) {
  const std::uint64_t quads = v / 10000 | static_cast<std::uint64_t>(v % 10000) << 32;
  const std::uint64_t hundreds = (quads * 10486 >> 20) & 0x0000007F'0000007F;
  const std::uint64_t pairs = hundreds | (quads - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F'000F000F;
  return tens | (pairs - tens * 10) << 8;
}

inline constexpr bool lane_divisions_are_exact = [] {
  for (std::uint64_t x = 0; x < 10000; ++x) {
    if ((x * 10486 >> 20) != x / 100) return false;
  }
  for (std::uint64_t x = 0; x < 100; ++x) {
    if ((x * 103 >> 10) != x / 10) return false;
  }
  return true;
}();
static_assert(lane_divisions_are_exact);
static_assert(eight_digit_values(12345678) == 0x08070605'04030201);

inline constexpr std::uint64_t ascii_zeros = 0x30303030'30303030;  // '0' in every byte

// Stores eight bytes, the lowest first, whatever the machine's byte order.
inline void store_eight_bytes(std::uint64_t bytes, char* out) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, bytes >>= 8) swapped = (swapped << 8) | (bytes & 0xFF);
    bytes = swapped;
  }
  std::memcpy(out, &bytes, sizeof bytes);
}

// "00" to "99" as two bytes each, the first digit in the lower byte.
inline constexpr auto digit_pair_bytes = [] {
  std::array<std::uint16_t, 100> pairs{};
  for (unsigned i = 0; i < 100; ++i) {
    pairs[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return pairs;
}();

// ".dddddd" for micros below 10^6, the point in the lowest byte: three two-digit look-ups, fewer
// steps than the eight-digit lanes for these six digits. The top byte is zero.
constexpr std::uint64_t point_and_six_digits(std::uint32_t micros) {
  const std::uint32_t rest = micros % 10000;
  return '.' | std::uint64_t{digit_pair_bytes[micros / 10000]} << 8 |
         std::uint64_t{digit_pair_bytes[rest / 100]} << 24 |
         std::uint64_t{digit_pair_bytes[rest % 100]} << 40;
}
static_assert(point_and_six_digits(123456) == 0x00'36'35'34'33'32'31'2E);

inline constexpr std::uint32_t micros_per_unit = 1'000'000;

struct Fixed6 {
  std::uint32_t integer;  // at most 2^23
  std::uint32_t micros;   // below 10^6
};

// m * 2^-shift (shift >= 1, m < 2^24) rounded to a multiple of 10^-6, ties to an even last digit.
// Only the fraction below the binary point is scaled by 10^6: (2^24 - 1) * 10^6 < 2^44, so the
// product fits in 64 bits and no division is needed.
inline Fixed6 round_to_micros(std::uint32_t significand, int shift) {
  // Even the largest fraction times 10^6 stays below 2^44 <= 2^(shift - 1) from here on: it is
  // less than half a millionth. Returning early also keeps every shift below 64.
  if (shift > 44) return {0, 0};
  const auto s = static_cast<unsigned>(shift);
  const std::uint64_t below_point = (std::uint64_t{1} << s) - 1;
  std::uint32_t integer = s < 32 ? significand >> s : 0;
  const std::uint64_t scaled = (significand & below_point) * micros_per_unit;
  auto micros = static_cast<std::uint32_t>(scaled >> s);
  const std::uint64_t dropped = scaled & below_point;
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  // Bitwise rather than short-circuit logic, so that no branch depends on the data.
  micros += static_cast<std::uint32_t>(dropped > half) |
            (static_cast<std::uint32_t>(dropped == half) & micros & 1);
  if (micros == micros_per_unit) {
    micros = 0;
    ++integer;
  }
  return {integer, micros};
}

// Fields of a binary32.
inline constexpr std::uint32_t fraction_mask = 0x007F'FFFF;  // 23 fraction bits
// The implicit leading 1 of normal numbers.
inline constexpr std::uint32_t hidden_bit = 0x0080'0000;
inline constexpr std::uint32_t exponent_all_ones = 0xFF;  // infinities and NaNs
// value = significand * 2^(field - bias_and_width) for normal numbers; subnormals use field 1.
inline constexpr int bias_and_width = 127 + 23;

}  // namespace detail

// The answer text of an infinity, a NaN or a magnitude of 2^23 and more (an integer).
std::size_t write_large_answer_text(float value, char* out);

// Writes the answer text for `value` at `out` (no terminating NUL) and returns its length, at most
// `max_answer_text`. The bytes after the text, up to `max_answer_text` from `out`, may be
// overwritten: short texts are stored in fixed-size pieces.
inline std::size_t write_answer_text(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t exponent_field = (bits >> 23) & 0xFF;
  // From this field on the value is an integer of 2^23 or more, or not finite.
  constexpr std::uint32_t first_integer_field = detail::bias_and_width;
  if (exponent_field >= first_integer_field) return write_large_answer_text(value, out);

  const std::uint32_t fraction = bits & detail::fraction_mask;
  const std::uint32_t significand = exponent_field == 0 ? fraction : fraction | detail::hidden_bit;
  const int exponent =
      (exponent_field == 0 ? 1 : static_cast<int>(exponent_field)) - detail::bias_and_width;
  const detail::Fixed6 rounded = detail::round_to_micros(significand, -exponent);
  char* const start = out;
  *out = '-';
  out += (bits >> 31) != 0 && (rounded.integer | rounded.micros) != 0 ? 1 : 0;
  // The integer part (below 2^24 < 10^8) goes out as eight digits shifted past its leading
  // zeros (all but a last one), and the point and the decimals as ".dddddd" in eight bytes:
  // two fixed-size stores instead of loops whose length depends on the number. The bytes a
  // store puts beyond its text are overwritten by the next, or lie within max_answer_text.
  const std::uint64_t integer_digits = detail::eight_digit_values(rounded.integer);
  const int leading_zeros = std::countr_zero(integer_digits | std::uint64_t{1} << 56) / 8;
  detail::store_eight_bytes((integer_digits + detail::ascii_zeros) >> (8 * leading_zeros), out);
  out += 8 - leading_zeros;
  detail::store_eight_bytes(detail::point_and_six_digits(rounded.micros), out);
  out += 7;
  return static_cast<std::size_t>(out - start);
}

inline std::string answer_text(float value) {
  char text[max_answer_text];
  return std::string(text, write_answer_text(value, text));
}

}  // namespace conv
