// The classes of bytes the number syntax knows: white space, digits, signs, the point and the
// exponent marker.
//
// Promise: these predicates are the syntax's one definition. The bytewise reader asks them
// directly; the tables below, which the readers of buffered bytes use, are built from them, and
// digit_scan's eight-byte digit count agrees with is_digit (a test compares all 256 bytes).
#pragma once

#include <array>
#include <cstddef>

namespace conv {

constexpr bool is_white_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(int c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_sign(int c) {
  return c == '-' || c == '+';
}

constexpr bool is_point(int c) {
  return c == '.';
}

constexpr bool is_exponent_marker(int c) {
  return c == 'e' || c == 'E';
}

namespace detail {

template <class Predicate>
constexpr std::array<bool, 256> byte_table(Predicate predicate) {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = predicate(c);
  return table;
}

}  // namespace detail

// is_white_space as a table: one look-up per byte instead of six comparisons.
inline constexpr auto white_space_bytes = detail::byte_table(is_white_space);

// The bytes the reader would still take after the digits of a significand: a digit, a point or
// an exponent marker. A short text followed by one of them is not the whole number.
inline constexpr auto continues_significand_bytes =
    detail::byte_table([](int c) { return is_digit(c) || is_point(c) || is_exponent_marker(c); });

}  // namespace conv
