/*
 * Runs a program through each channel and compares its output, error text and exit status with a
 * transcript, and builds the test names and platform line ends that the suites share.
 */
#include "expectations.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "bytes.hpp"

namespace progtest {

void expect_transcript(const Program& program, std::string_view input, const Transcript& expected,
                       const std::vector<std::string>& args) {
  // Inputs can be a megabyte long, so only the first 200 bytes go into the failure message.
  SCOPED_TRACE("input \"" + escaped(input.substr(0, 200)) + "\"");
  for (const Channel channel : channels) {
    SCOPED_TRACE(std::string("through ") + std::string(to_string(channel)));
    const Outcome outcome = run(program, input, channel, args);
    EXPECT_EQ(outcome.output, expected.output());
    EXPECT_EQ(outcome.error, expected.error());
    EXPECT_EQ(outcome.status, expected.status());
  }
}

// The row number keeps names apart when inputs look alike: "\n" in row 1 gives tesk_1__.
std::string case_name(Which which, std::size_t row, std::string_view input) {
  constexpr std::size_t longest = 24;
  std::string name = std::string(to_string(which)) + "_" + std::to_string(row) + "_";
  for (const char c : input.substr(0, longest)) {
    // isalnum is undefined for negative values, which a plain char above 0x7F can have.
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  return name;
}

std::string with_line_ends(std::string_view text) {
  std::string result;
  for (const char c : text) {
    if (c == '\n') {
      result += line_end;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace progtest
