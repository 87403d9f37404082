// Number texts of the plain kind, read straight from buffered bytes: an optional sign, digits with
// at most one point among them, and an optional exponent. One cascade takes them, for both the
// buffered reader and the bulk path's second stage; anything else goes to the general reader.
//
// Promise: exactly the value and the extent the general reader gives such a text. Eight bytes must
// be readable from every position up to the byte that ends the text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/reading/characters.hpp"
#include "conversion/reading/digit_scan.hpp"
#include "conversion/reading/short_decimal.hpp"

namespace conv {

// The first eight bytes of a significand at p, with the point moved out of them: the eight bytes
// from p, or, when a point follows the integer digits, those digits and then the bytes after the
// point. The most common shape, up to seven digits with at most one point among them
// ("1234.567"), is all in them; longer texts go on from them.
struct FirstDigits {
  std::uint64_t bytes;
  int integer_digits;  // the digits before the first byte that is not one, 0 to 8
  int digits;       // the leading digits of `bytes`, integer and fraction digits together, 0 to 8
  const char* end;  // where a text of fewer than eight digits ends: after its digits and point
};

// Without a loop: the bytes after the point are moved down over it, so that one digit count and
// one digit conversion take integer and fraction digits together.
inline FirstDigits first_digits(const char* p) {
  const std::uint64_t head = load_eight_bytes(p);
  const int integer_digits = leading_digit_count(head);
  const char* const after_integer = p + integer_digits;
  if (integer_digits == 8 || *after_integer != '.') {
    return {head, integer_digits, integer_digits, after_integer};
  }
  // The point lies before the byte that ends the text, so eight bytes can be read after it.
  const std::uint64_t integer_part = (std::uint64_t{1} << (8 * integer_digits)) - 1;
  const std::uint64_t bytes = (head & integer_part) | (load_eight_bytes(p + 1) & ~integer_part);
  const int digits = leading_digit_count(bytes);
  return {bytes, integer_digits, digits, p + digits + 1};
}

// Whether the cascade's first step takes a text of these first digits, where it ends there: one to
// seven digits, with at most one point among them.
inline bool in_first_step(const FirstDigits& first) {
  return first.digits != 0 && first.digits != 8;
}

struct ShortNumber {
  float value;
  const char* end;  // the byte after the text
};

// After the sign, the cascade's later steps, for every other text of the plain form: digits with
// at most one point among them, taken by runs of eight, and an exponent (a marker, an optional
// sign, at most nine digits), ended before `limit` by a byte that cannot continue the number: its
// value and where it ends; nothing when the text is of another form, or when its value needs the
// exact conversion (decimal.hpp) to decide. It goes on from the first step's eight bytes and
// their digit counts (first_digits(p), but for the end, which it finds again: so that all its
// arguments pass in registers). Out of line, so that the common case stays small enough to be
// compiled into the loop.
std::optional<ShortNumber> read_longer_text(const char* p, std::uint64_t first_bytes,
                                            int integer_digits, int digits, const char* limit,
                                            bool negative);

// The short cascade, at p (after any white space): the sign, then up to seven digits without a
// loop, then any other plain text (read_longer_text, an exponent after seven digits included),
// going on from the same first eight bytes. A text is taken only when the byte after it lies
// before `limit` and cannot continue the number, so that the general reader would stop there too.
// `ends_at` is the caller's own form of that test for the first step, which it may know cheaper
// (the bulk path knows where the text ends); it must accept no more than the test above.
template <class EndTest>
inline std::optional<ShortNumber> read_short_text(const char* p, const char* limit,
                                                  EndTest ends_at) {
  const bool negative = *p == '-';
  if (is_sign(*p)) ++p;
  const FirstDigits first = first_digits(p);
  if (in_first_step(first)) {
    if (ends_at(first.end)) [[likely]] {
      const float magnitude = seven_digit_decimal_value(digits_value(first.bytes, first.digits),
                                                        first.digits - first.integer_digits);
      return ShortNumber{with_sign(magnitude, negative), first.end};
    }
  }
  return read_longer_text(p, first.bytes, first.integer_digits, first.digits, limit, negative);
}

// The same with the plain test: before `limit`, and not a byte that continues a number.
inline std::optional<ShortNumber> read_short_text(const char* p, const char* limit) {
  return read_short_text(p, limit, [limit](const char* end) {
    return end < limit && !continues_significand_bytes[static_cast<unsigned char>(*end)];
  });
}

// Where the white space from p on ends. The scan needs no bound: a buffer's bytes are followed by
// a zero byte, which is not white space.
inline const char* skip_white_space(const char* p) {
  while (white_space_bytes[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// The bulk path's second stage: the value of the text that ends at `end`, where white space from
// `from` on comes first (the bytes between the previous text and this one), when the general
// reader, reading from `from`, would take exactly that text as a number. Nothing otherwise: the
// bytes before the text are not all white space, or the text is not of the short kind.
inline std::optional<float> short_text_value(const char* from, const char* end) {
  // The byte at `end` is 0x20 or below, so nothing can continue the number there.
  const std::optional<ShortNumber> number =
      read_short_text(skip_white_space(from), end + 1, [end](const char* at) { return at == end; });
  if (!number || number->end != end) return std::nullopt;
  return number->value;
}

}  // namespace conv
