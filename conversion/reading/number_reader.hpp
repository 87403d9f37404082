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
#include <cstddef>
#include <cstdint>
#include <optional>

#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/reading/byte_source.hpp"
#include "conversion/reading/characters.hpp"
#include "conversion/reading/decimal.hpp"
#include "conversion/reading/digit_scan.hpp"
#include "conversion/reading/short_text.hpp"

namespace conv {

enum class ReadOutcome { number, not_a_number, end_of_input };

struct ReadResult {
  static constexpr std::size_t text_capacity = 40;

  ReadOutcome outcome;
  float value;
  // For not_a_number: the first bytes of the skipped text.
  char text[text_capacity];
  std::size_t text_length;
};

// The common case, taken straight from the buffer: white space, then a text the short cascade
// takes (short_text.hpp), ended by a byte that is already buffered. It reads exactly what the
// general reader would; anything else is left to that reader, with at most the white space
// consumed.
template <BufferedSource Source>
inline std::optional<float> read_short_number(Source& in) {
  const char* const p = skip_white_space(in.buffered_begin());
  in.consume_to(p);
  const std::optional<ShortNumber> number = read_short_text(p, in.buffered_end());
  if (!number) return std::nullopt;
  in.consume_to(number->end);
  return number->value;
}

// The whole reader, one byte at a time through peek() and advance().
template <ByteSource Source>
ReadResult read_number_bytewise(Source& in) {
  ReadResult result{ReadOutcome::number, 0.0f, {}, 0};
  int c = in.peek();
  while (is_white_space(c)) {
    in.advance();
    c = in.peek();
  }
  if (c == no_more_bytes) {
    result.outcome = ReadOutcome::end_of_input;
    return result;
  }

  const bool negative = c == '-';
  const int sign = c;
  if (is_sign(c)) {
    in.advance();
    c = in.peek();
  }
  if (!is_digit(c) && !is_point(c)) {
    // Nothing but a sign, or not even that: skip the whole text so the next read starts afresh.
    result.outcome = ReadOutcome::not_a_number;
    if (is_sign(sign)) result.text[result.text_length++] = static_cast<char>(sign);
    while (c != no_more_bytes && !is_white_space(c)) {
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
  while (is_digit(c) || is_point(c)) {
    if (is_point(c)) {
      part = part == Part::integer ? Part::fraction : Part::ignored;
    } else if (part != Part::ignored) {
      decimal.add_digit(c - '0', part == Part::fraction);
    }
    in.advance();
    c = in.peek();
  }
  if (is_exponent_marker(c)) {
    // The marker always follows a digit or a point here, so it is taken.
    in.advance();
    c = in.peek();
    bool exponent_valid = part != Part::ignored;
    if (is_sign(c) || is_digit(c)) {
      if (c == '-' && exponent_valid) decimal.set_exponent_negative();
      if (!is_digit(c)) {
        in.advance();
        c = in.peek();
      }
      while (is_digit(c) || is_point(c)) {
        if (is_point(c)) {
          exponent_valid = false;
        } else if (exponent_valid) {
          decimal.add_exponent_digit(c - '0');
        }
        in.advance();
        c = in.peek();
      }
    }
  }
  result.value = std::bit_cast<float>(
      with_sign<Binary32>(binary64_to_binary32(decimal.binary64_bits()), negative));
  return result;
}

// Takes a buffered source's common case in one go and leaves the rest to the bytewise reader.
template <ByteSource Source>
ReadResult read_number(Source& in) {
  if constexpr (BufferedSource<Source>) {
    // The peek() makes an emptied buffer read its next piece, so that the short reader sees the
    // bytes; when there are none, the input has ended and the bytewise reader says so.
    if (in.peek() != no_more_bytes) {
      if (const std::optional<float> value = read_short_number(in)) {
        return {ReadOutcome::number, *value, {}, 0};
      }
    }
  }
  return read_number_bytewise(in);
}

}  // namespace conv
