// Texts that cannot start a number: skipped up to the next white space, one message each with
// the text's first 40 bytes (unprintable bytes as \xHH, a backslash as \\), no answer line, and
// exit status 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expectations.hpp"

namespace progtest {
namespace {

using namespace std::string_literals;

std::string repeated(std::string_view text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

const std::vector<PassesCase>& skipped_cases() {
  // Pass holds a view of the text shown: this one must outlive the table.
  static const std::string forty_backslashes_shown = repeated("\\\\", 40);
  static const std::vector<PassesCase> cases = {
      // Nothing, or only a sign, can be collected.
      {"abc\n0\n", {skipped("abc"), number("0")}},
      {"-\n0\n", {skipped("-"), number("0")}},
      {"+\n0\n", {skipped("+"), number("0")}},
      {"+-5\n0\n", {skipped("+-5"), number("0")}},
      {"--5\n0\n", {skipped("--5"), number("0")}},
      {"-e5\n0\n", {skipped("-e5"), number("0")}},
      {"e5\n0\n", {skipped("e5"), number("0")}},
      {"E\n0\n", {skipped("E"), number("0")}},
      {"inf\n0\n", {skipped("inf"), number("0")}},
      {"-inf\n0\n", {skipped("-inf"), number("0")}},
      {"nan\n0\n", {skipped("nan"), number("0")}},
      {"abc5\n0\n", {skipped("abc5"), number("0")}},
      {"a-5 5\n0\n", {skipped("a-5"), number("5"), number("0")}},

      // The skip stops at white space of every kind, which stays for the next read.
      {"abc def\n0\n", {skipped("abc"), skipped("def"), number("0")}},
      {"ab\tcd\vef\fgh\rij\n0\n",
       {skipped("ab"), skipped("cd"), skipped("ef"), skipped("gh"), skipped("ij"), number("0")}},
      {"abc\r\n0\r\n", {skipped("abc"), number("0")}},

      // A number ends where the skipped text begins.
      {"5abc\n0\n", {number("5"), skipped("abc"), number("0")}},
      {"-5x-5\n0\n", {number("-5"), skipped("x-5"), number("0")}},

      // Bytes outside 0x20..0x7E are shown as \xHH.
      {"\x01\n0\n", {skipped("\\x01"), number("0")}},
      {"\xff\n0\n", {skipped("\\xFF"), number("0")}},
      {"\x1b[A\n0\n", {skipped("\\x1B[A"), number("0")}},
      {"\0\n0\n"s, {skipped("\\x00"), number("0")}},
      {"a\0b\n0\n"s, {skipped("a\\x00b"), number("0")}},
      {"\x7f\n0\n", {skipped("\\x7F"), number("0")}},
      {"\x80\n0\n", {skipped("\\x80"), number("0")}},
      {"caf\xc3\xa9\n0\n", {skipped("caf\\xC3\\xA9"), number("0")}},
      // A backslash is shown doubled, so that the escape byte and the four characters that
      // spell it differ.
      {"~!\"#\\\n0\n", {skipped("~!\"#\\\\"), number("0")}},
      {"\\x1B\n0\n", {skipped("\\\\x1B"), number("0")}},
      {"\x1b\n0\n", {skipped("\\x1B"), number("0")}},

      // At most the first 40 bytes are shown, each as it is shown anyway.
      {repeated("a", 40) + "\n0\n",
       {skipped("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), number("0")}},
      {repeated("a", 41) + "\n0\n",
       {skipped("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), number("0")}},
      {repeated("abcdefghij", 100) + " 5\n0\n",
       {skipped("abcdefghijabcdefghijabcdefghijabcdefghij"), number("5"), number("0")}},
      {repeated("\xff", 45) + "\n0\n",
       {skipped("\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF"
                "\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF"
                "\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF\\xFF"),
        number("0")}},
      {repeated("\\", 41) + "\n0\n", {skipped(forty_backslashes_shown), number("0")}},
      {repeated("a", 39) + "\x01"
                           "bbb\n0\n",
       {skipped("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\\x01"), number("0")}},

      // The input ends during or right after a skipped text: status 1 all the same.
      {"abc", {skipped("abc")}},
      {"abc\n", {skipped("abc")}},
      {"5 abc", {number("5"), skipped("abc")}},
      {"abc 5\n", {skipped("abc"), number("5")}},
  };
  return cases;
}

using SkippedText = PassesTable<skipped_cases>;

TEST_P(SkippedText, IsReportedAndSkipped) {
  expect_row_transcript();
}

INSTANTIATE_TEST_SUITE_P(Table, SkippedText, SkippedText::rows(), SkippedText::test_name);

}  // namespace
}  // namespace progtest
