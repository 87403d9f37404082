/*
 * Turns raw bytes into readable text and compares two byte strings, using that text to show only
 * the surroundings of the first difference.
 */
#include "bytes.hpp"

#include <algorithm>
#include <cstdio>

namespace progtest {

std::string escaped(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xE9 would reach the format as a negative int and print
    // as FFFFFFE9.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\n':
        text += "\\n";
        break;
      case '\r':
        text += "\\r";
        break;
      case '\t':
        text += "\\t";
        break;
      case '\\':
        text += "\\\\";
        break;
      case '"':
        text += "\\\"";
        break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          text += c;
        } else {
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", byte);
          text += hex;
        }
    }
  }
  return text;
}

testing::AssertionResult same_bytes(std::string_view expected, std::string_view actual) {
  if (expected == actual) return testing::AssertionSuccess();
  // With both ends given, the search stops at the shorter string: "ab" against "abc" differs at
  // byte 2.
  const auto first = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const auto at = static_cast<std::size_t>(first.first - expected.begin());
  constexpr std::size_t context = 60;
  // A difference at byte 100 shows 120 bytes from byte 40; one at byte 30 shows them from byte 0.
  const std::size_t from = at > context ? at - context : 0;
  return testing::AssertionFailure()
         << "expected " << expected.size() << " bytes, got " << actual.size()
         << "; first difference at byte " << at << "\n  expected: \""
         << escaped(expected.substr(from, 2 * context)) << "\"\n  got:      \""
         << escaped(actual.substr(std::min(from, actual.size()), 2 * context)) << "\"";
}

}  // namespace progtest
