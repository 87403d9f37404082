// The number reader: takes one number from a byte source, as much of it as the syntax allows
// and no more, and yields its value rounded to binary32 through the nearest binary64.
//
// Syntax, in the order the bytes are taken:
// - white space (blank, tab, line feed, vertical tab, form feed, carriage return) is skipped;
// - an optional sign: "-" counts, "+" is dropped;
// - any run of digits and points, in any order;
// - at most one exponent marker "e" or "E"; the byte after it is taken only if it is a sign or a
//   digit, and after that digits and points again;
// - the first byte that fits none of these stays in the source for the next read.
// The value is that of the longest leading part of the form  [sign] digits [. digits]
// [marker [sign] digits]; the rest of what was taken is ignored, so 1.2.3 reads as 1.2. A
// lone point reads as zero.
//
// A text that cannot start a number (no digit or point after the optional sign) is skipped up to
// the next white space, which stays in the source; its first bytes come back for the message.
#pragma once

#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "conversion/characters.hpp"
#include "conversion/decimal.hpp"
#include "conversion/digit_scan.hpp"
#include "conversion/short_text.hpp"

namespace conv {

// A source of bytes with one byte of look-ahead: peek() returns the next byte (0-255) without
// taking it, or end_of_input; advance() takes it.
inline constexpr int end_of_input = -1;

enum class ReadOutcome { number, not_a_number, end_of_input };

struct ReadResult {
  static constexpr std::size_t text_capacity = 40;

  ReadOutcome outcome;
  float value;
  // For not_a_number: the first bytes of the skipped text.
  char text[text_capacity];
  std::size_t text_length;
};

// A source that also shows the bytes it holds, so that a short number can be taken in one go.
// The byte at buffered_end() is a zero byte (neither white space, a digit nor a point), and eight
// bytes can be read from any position up to it: the scans below stop there without a bounds check
// of their own.
template <class Source>
concept BufferedSource = requires(Source& in, const char* position) {
  { in.buffered_begin() } -> std::same_as<const char*>;
  { in.buffered_end() } -> std::same_as<const char*>;
  in.consume_to(position);
};

// The common case, taken straight from the buffer: white space, an optional sign, then at most 19
// digits with at most one point among them, ended by a byte that cannot continue the number and
// is already buffered. It reads exactly what the general reader would; anything else is left to
// that reader, with at most the white space consumed.
template <BufferedSource Source>
inline bool read_short_number(Source& in, float& value) {
  const char* p = in.buffered_begin();
  // The zero byte after the buffered bytes is not white space: the scan stops there at the latest.
  while (detail::white_space[static_cast<unsigned char>(*p)]) ++p;
  in.consume_to(p);
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;

  if (const std::optional<SevenDigitText> text = take_seven_digits(p);
      text && text->end < in.buffered_end() &&
      !detail::continues_number[static_cast<unsigned char>(*text->end)]) {
    const float magnitude = seven_digit_decimal_value(text->digits, text->fraction_digits);
    value = negative ? -magnitude : magnitude;
    in.consume_to(text->end);
    return true;
  }
  const char* const stop = detail::read_short_digits(p, in.buffered_end(), negative, value);
  if (stop == nullptr) return false;
  in.consume_to(stop);
  return true;
}

// The whole reader, one byte at a time through peek() and advance().
template <class Source>
ReadResult read_number_bytewise(Source& in) {
  ReadResult result{ReadOutcome::number, 0.0f, {}, 0};
  int c = in.peek();
  while (is_white_space(c)) {
    in.advance();
    c = in.peek();
  }
  if (c == end_of_input) {
    result.outcome = ReadOutcome::end_of_input;
    return result;
  }

  const bool negative = c == '-';
  const int sign = c;
  if (c == '-' || c == '+') {
    in.advance();
    c = in.peek();
  }
  if (!is_digit(c) && c != '.') {
    // Nothing but a sign, or not even that: skip the whole text so the next read starts afresh.
    result.outcome = ReadOutcome::not_a_number;
    if (sign == '-' || sign == '+') result.text[result.text_length++] = static_cast<char>(sign);
    while (c != end_of_input && !is_white_space(c)) {
      if (result.text_length < ReadResult::text_capacity) {
        result.text[result.text_length++] = static_cast<char>(c);
      }
      in.advance();
      c = in.peek();
    }
    return result;
  }

  // Each byte taken either extends the valid leading part or, once that part has ended, is
  // taken and ignored.
  Decimal decimal;
  enum class Part { integer, fraction, ignored };
  Part part = Part::integer;
  while (is_digit(c) || c == '.') {
    if (c == '.') {
      part = part == Part::integer ? Part::fraction : Part::ignored;
    } else if (part != Part::ignored) {
      decimal.add_digit(c - '0', part == Part::fraction);
    }
    in.advance();
    c = in.peek();
  }
  if (c == 'e' || c == 'E') {
    // The marker always follows a digit or a point here, so it is taken.
    in.advance();
    c = in.peek();
    bool exponent_valid = part != Part::ignored;
    if (c == '+' || c == '-' || is_digit(c)) {
      if (c == '-' && exponent_valid) decimal.set_exponent_negative();
      if (!is_digit(c)) {
        in.advance();
        c = in.peek();
      }
      while (is_digit(c) || c == '.') {
        if (c == '.') {
          exponent_valid = false;
        } else if (exponent_valid) {
          decimal.add_exponent_digit(c - '0');
        }
        in.advance();
        c = in.peek();
      }
    }
  }
  const std::uint32_t sign_bit = negative ? 0x80000000 : 0;
  result.value = std::bit_cast<float>(binary64_to_binary32(decimal.binary64_bits()) | sign_bit);
  return result;
}

// Takes a buffered source's common case in one go and leaves the rest to the bytewise reader.
template <class Source>
ReadResult read_number(Source& in) {
  if constexpr (BufferedSource<Source>) {
    ReadResult result{ReadOutcome::number, 0.0f, {}, 0};
    if (in.peek() != end_of_input && read_short_number(in, result.value)) return result;
  }
  return read_number_bytewise(in);
}

}  // namespace conv
