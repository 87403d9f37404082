// The classes of bytes the number syntax knows: white space, digits, and what may continue a
// number after its digits.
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

namespace detail {

// is_white_space as a table: one look-up per byte instead of six comparisons.
inline constexpr auto white_space = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = is_white_space(c);
  return table;
}();

// The bytes that could still continue a number after its digits: a point or an exponent marker.
// A short number ended by one of them is left to the general reader.
inline constexpr auto continues_number = [] {
  std::array<bool, 256> table{};
  table['.'] = table['e'] = table['E'] = true;
  return table;
}();

}  // namespace detail
}  // namespace conv
