// The answer text: a binary32 value in six-decimal fixed form.
//
// Promise: the exact value of the float rounded to six decimals, ties to even; a minus sign only
// when a written digit is not zero; integer digits without leading zeros (the whole exact
// expansion, however large); "Inf" and "-Inf" for the infinities, "NaN" for a NaN (which the
// programs never produce). Locale-free; the same text on every platform.
//
// The common case, a magnitude below 2^23, is inline so that the bulk path compiles it in; the
// rest is out of line.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "conversion/numeric/byte_order.hpp"
#include "conversion/numeric/hardware_binary64.hpp"
#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/writing/decimal_digits.hpp"

namespace conv {

// The decimals after the point: the answer is rounded to a multiple of 10^-answer_decimals.
inline constexpr int answer_decimals = 6;

// The longest answer text: a sign, 39 integer digits, the point and the decimals.
inline constexpr std::size_t max_answer_text = 1 + 39 + 1 + answer_decimals;

namespace detail {

// One unit in the last decimal's units, which this file calls micros: 10^answer_decimals.
inline constexpr std::uint32_t micros_per_unit = [] {
  std::uint32_t power = 1;
  for (int i = 0; i < answer_decimals; ++i) power *= 10;
  return power;
}();

// A magnitude rounded to the decimals: its integer part and its micros.
struct RoundedToMicros {
  std::uint32_t integer;  // at most 2^23
  std::uint32_t micros;   // below 10^6
};

// m * 2^-shift (shift >= 1, m < 2^24) rounded to a multiple of 10^-6, ties to an even last digit.
// Only the fraction below the binary point is scaled by 10^6: (2^24 - 1) * 10^6 < 2^44, so the
// product fits in 64 bits and no division is needed.
static_assert(((std::uint64_t{1} << 24) - 1) * micros_per_unit < std::uint64_t{1} << 44);
inline RoundedToMicros round_to_micros(std::uint32_t significand, int shift) {
  // Even the largest fraction times 10^6 stays below 2^44 <= 2^(shift - 1) from here on: it is
  // less than half a millionth. Returning early also keeps every shift below 64.
  if (shift > 44) return {0, 0};
  const auto s = static_cast<unsigned>(shift);
  const std::uint64_t below_point = (std::uint64_t{1} << s) - 1;
  std::uint32_t integer = s < 32 ? significand >> s : 0;
  const std::uint64_t scaled = (significand & below_point) * micros_per_unit;
  auto micros = static_cast<std::uint32_t>(scaled >> s);
  micros += static_cast<std::uint32_t>(
      round_half_even_up(scaled & below_point, std::uint64_t{1} << (s - 1), micros));
  if (micros == micros_per_unit) {
    micros = 0;
    ++integer;
  }
  return {integer, micros};
}

// The same for a finite value below 2^23 from its bit pattern's parts: the integer twin of the one
// below, which platforms without hardware binary64 take.
inline RoundedToMicros round_to_micros_in_integers(float value) {
  const Unpacked<Binary32> parts = unpack<Binary32>(std::bit_cast<std::uint32_t>(value));
  return round_to_micros(parts.significand, -parts.lowest_bit_exponent);
}

// The same for a value below 2^23 in hardware binary64: |value| * 10^6 is exact (24 significant
// bits times 15625 * 2^6 take at most 38), and adding 2^52 to it (it is below 2^43) rounds it to
// an integer, ties to even, which the low 52 bits of the sum then are.
inline RoundedToMicros round_to_micros_in_binary64(float value) {
  const double scaled = static_cast<double>(std::fabs(value)) * micros_per_unit;
  const std::uint64_t micros_in_all =
      std::bit_cast<std::uint64_t>(scaled + 0x1p52) & Binary64::fraction_mask;
  const auto integer = static_cast<std::uint32_t>(micros_in_all / micros_per_unit);
  return {integer,
          static_cast<std::uint32_t>(micros_in_all - std::uint64_t{integer} * micros_per_unit)};
}

// The point and the decimals (".dddddd") for micros below micros_per_unit, the point in the lowest
// byte; the top byte is zero.
inline constexpr int point_and_decimals_length = 1 + answer_decimals;
constexpr std::uint64_t point_and_decimals(std::uint32_t micros) {
  static_assert(answer_decimals == 6, "six decimal digits take six_digit_values");
  return '.' | (six_digit_values(micros) + (ascii_zeros >> 16)) << 8;
}
static_assert(point_and_decimals(123456) == 0x00'36'35'34'33'32'31'2E);

}  // namespace detail

// The fallback of write_answer_text, out of line: an infinity, a NaN, or a magnitude of 2^23 and
// more (an integer, written with all its digits).
std::size_t write_answer_text_fallback(float value, char* out);

// Writes the answer text for `value` at `out` (no terminating NUL) and returns its length, at most
// `max_answer_text`. The bytes after the text, up to `max_answer_text` from `out`, may be
// overwritten: short texts are stored in fixed-size pieces.
inline std::size_t write_answer_text(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t field = Binary32::field(bits);
  // value = significand * 2^(field - bias - fraction_bits) for normal numbers (subnormals use
  // field 1), so from this field on it is an integer of 2^23 or more, or not finite.
  constexpr std::uint32_t first_integer_field = Binary32::bias + Binary32::fraction_bits;
  if (field >= first_integer_field) return write_answer_text_fallback(value, out);

  detail::RoundedToMicros rounded;
  if constexpr (hardware_binary64) {
    rounded = detail::round_to_micros_in_binary64(value);
  } else {
    rounded = detail::round_to_micros_in_integers(value);
  }
  char* const start = out;
  *out = '-';
  out += (bits & Binary32::sign_bit) != 0 && (rounded.integer | rounded.micros) != 0 ? 1 : 0;
  // The integer part (at most 2^23 < 10^7) goes out as up to seven digits shifted past their
  // leading zeros (all but a last one), and the point and the decimals as ".dddddd" in eight
  // bytes: two fixed-size stores instead of loops whose length depends on the number. The bytes a
  // store puts beyond its text are overwritten by the next, or lie within max_answer_text. The
  // common integer parts, below 1000 and below 10^6, take one look-up and two.
  std::uint64_t integer_digits;
  int digit_count;
  if (rounded.integer < 1000) {
    integer_digits = three_digit_values(rounded.integer);
    digit_count = 3;
  } else if (rounded.integer < 1'000'000) {
    integer_digits = six_digit_values(rounded.integer);
    digit_count = 6;
  } else {
    integer_digits = seven_digit_values(rounded.integer);
    digit_count = 7;
  }
  const DigitText integer = without_leading_zeros(integer_digits, digit_count);
  store_eight_bytes(integer.bytes, out);
  out += integer.length;
  store_eight_bytes(detail::point_and_decimals(rounded.micros), out);
  out += detail::point_and_decimals_length;
  return static_cast<std::size_t>(out - start);
}

}  // namespace conv
