// What the tests share, defined once.
//
// Promise: a binary32 value's bit pattern and the value of a pattern, exact both ways; the
// pattern as text for failure messages; and the C library's "%.6f" of a value, spelled as the
// answer text spells what the two disagree on; the answer text itself as a string. Whether the x87
// reference can be used is hardware_x87::extended_available() in x87_reference.hpp.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "conversion/writing/answer_text.hpp"

namespace support {

inline std::uint32_t bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

inline float from_bits(std::uint32_t bits) {
  return std::bit_cast<float>(bits);
}

// "0x" and eight lowercase hexadecimal digits.
inline std::string hex_bits(float value) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", bits(value));
  return text;
}

inline std::string answer_text(float value) {
  char text[conv::max_answer_text];
  return std::string(text, conv::write_answer_text(value, text));
}

// glibc formats the exact binary value and rounds ties by the current rounding mode (to even by
// default); the C standard does not ask that of other C libraries. Only the sign of zero and the
// spelling of infinities and NaNs differ from the answer text, and are turned into its spelling.
inline std::string c_library_text(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
  const std::string printed = text;
  if (printed == "-0.000000") return "0.000000";
  if (printed == "inf") return "Inf";
  if (printed == "-inf") return "-Inf";
  if (printed == "nan" || printed == "-nan") return "NaN";
  return printed;
}

}  // namespace support
