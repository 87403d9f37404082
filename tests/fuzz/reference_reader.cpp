#include "tests/fuzz/reference_reader.hpp"

#include <bit>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzz {
namespace {

constexpr std::string_view white_space = " \t\n\v\f\r";
constexpr std::string_view digits = "0123456789";

// Whether the byte at `position` of `text` is there and is one of `set`.
bool is_one_of(std::string_view text, std::size_t position, std::string_view set) {
  return position < text.size() && set.find(text[position]) != std::string_view::npos;
}

bool is_digit_or_point(std::string_view text, std::size_t position) {
  return is_one_of(text, position, digits) || is_one_of(text, position, ".");
}

// The longest leading part of `text` of the form [-] digits [. digits] [e [sign] digits],
// where the digits around the point may be missing; `has_digit` tells whether any digit stands
// before the exponent part.
std::string valid_prefix(const std::string& text, bool& has_digit) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  has_digit = false;
  while (is_one_of(text, i, digits)) {
    ++i;
    has_digit = true;
  }
  if (is_one_of(text, i, ".")) {
    ++i;
    while (is_one_of(text, i, digits)) {
      ++i;
      has_digit = true;
    }
  }
  if (is_one_of(text, i, "eE")) {
    std::size_t j = i + 1;
    if (is_one_of(text, j, "+-")) ++j;
    if (is_one_of(text, j, digits)) {
      while (is_one_of(text, j, digits)) ++j;
      i = j;
    }
  }
  return text.substr(0, i);
}

// strtod gives the nearest binary64 to the whole text, however long (glibc works exactly), and the
// cast rounds that to binary32 once more.
std::uint32_t value_of(const std::string& text) {
  bool has_digit = false;
  const std::string prefix = valid_prefix(text, has_digit);
  const bool negative = !text.empty() && text[0] == '-';
  if (!has_digit) return negative ? 0x80000000 : 0;
  return std::bit_cast<std::uint32_t>(static_cast<float>(std::strtod(prefix.c_str(), nullptr)));
}

}  // namespace

ReferenceRead reference_read(std::string_view input, std::size_t position) {
  std::size_t i = position;
  while (is_one_of(input, i, white_space)) ++i;
  if (i == input.size()) return {conv::ReadOutcome::end_of_input, 0, {}, i};

  const std::size_t start = i;
  std::string text;  // what is collected: a "-" kept, a "+" dropped
  if (is_one_of(input, i, "+-")) {
    if (input[i] == '-') text += '-';
    ++i;
  }
  if (!is_digit_or_point(input, i)) {
    while (i < input.size() && !is_one_of(input, i, white_space)) ++i;
    return {conv::ReadOutcome::not_a_number, 0, std::string(input.substr(start, i - start)), i};
  }
  while (is_digit_or_point(input, i)) text += input[i++];
  // A digit or a point has been collected, so a marker here is taken.
  if (is_one_of(input, i, "eE")) {
    text += input[i++];
    if (is_one_of(input, i, "+-") || is_one_of(input, i, digits)) {
      text += input[i++];
      while (is_digit_or_point(input, i)) text += input[i++];
    }
  }
  return {conv::ReadOutcome::number, value_of(text), {}, i};
}

}  // namespace fuzz
