// The number reader's syntax: which characters make up a number, which value a collected text
// has, and what stays in the input for the next pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expectations.hpp"

namespace progtest {
namespace {

std::string repeated(char c, std::size_t count) {
  return std::string(count, c);
}

const std::vector<PassesCase>& syntax_cases() {
  static const std::vector<PassesCase> cases = {
      // Sign, digits and points.
      {"+5\n", {number("5")}},
      {"5.\n", {number("5")}},
      {".5\n", {number("0.5")}},
      {"+.5\n", {number("0.5")}},
      {"-.5\n", {number("-0.5")}},
      {"00012\n", {number("12")}},
      {"-5-5\n", {number("-5"), number("-5")}},
      {"1-2\n", {number("1"), number("-2")}},
      {"1+2\n", {number("1"), number("2")}},
      {"1,5\n", {number("1"), skipped(",5")}},

      // The longest valid prefix gives the value; the rest of the collected text is consumed.
      {"1.2.3\n", {number("1.2")}},
      {"1..5\n", {number("1")}},
      {"1.5e3.7\n", {number("1500")}},
      {"1.5e3.7.1e9\n", {number("1500"), skipped("e9")}},
      {"1e2e3\n", {number("100"), skipped("e3")}},

      // The exponent marker, its sign and its digits.
      {"1E2\n", {number("100")}},
      {"1e+2\n", {number("100")}},
      {"1e-2\n", {number("0.01")}},
      {"1.e1\n", {number("10")}},
      {".5e1\n", {number("5")}},
      {"500e-2\n", {number("5")}},
      {"1e\n", {number("1")}},
      {"1e+\n", {number("1")}},
      {"1e-\n", {number("1")}},
      {"12ex\n", {number("12"), skipped("x")}},  // the marker is taken, the x is not
      {"12x\n", {number("12"), skipped("x")}},
      {"1e+-5\n", {number("1"), number("-5")}},
      {"1e--5\n", {number("1"), number("-5")}},

      // Texts that read as zero end the program; what follows them is never read.
      {".\n5\n", {number("0")}},
      {"-.\n5\n", {number("0")}},
      {".e5\n5\n", {number("0")}},
      {".e\n5\n", {number("0")}},
      {"..5\n5\n", {number("0")}},
      {"-0\n5\n", {number("0")}},
      {"+0\n5\n", {number("0")}},
      {"0.0\n5\n", {number("0")}},
      {"0e5\n5\n", {number("0")}},
      {"000\n5\n", {number("0")}},
      {"-0.0e-0\n5\n", {number("0")}},
      {"0x10\n5\n", {number("0")}},  // no hexadecimal: 0, and the program ends

      // Exponents of any length.
      {"1e99999999999\n", {number("1e39")}},
      {"-1e99999999999\n", {number("-1e39")}},
      {"1e-99999999999\n5\n", {number("0")}},
      {"0e99999999999\n5\n", {number("0")}},
      {"1e4294967297\n", {number("1e39")}},            // 2^32 + 1: no wrap to 1e1
      {"1e-4294967295\n5\n", {number("0")}},           // 2^32 - 1: no wrap to 1e-1
      {"1e18446744073709551617\n", {number("1e39")}},  // 2^64 + 1
      {"1e0000000000000000000000000001\n", {number("10")}},
      {"10e-000000000000000000000000001\n", {number("1")}},
      {"0.0000000001e10\n", {number("1")}},

      // Texts of any length have their exact value.
      {repeated('0', 100) + "1\n", {number("1")}},
      {"1." + repeated('0', 62) + "\n", {number("1")}},
      {"1." + repeated('0', 61) + "1\n", {number("1")}},
      {"0." + repeated('0', 70) + "5e71\n", {number("5")}},
      {"1" + repeated('0', 1000) + "e-1000\n", {number("1")}},
      {"0." + repeated('0', 999) + "1e1000\n", {number("1")}},
      {"1" + repeated('0', 1000) + "\n", {number("1e39")}},
      {"16777217.00000000186264514923095703125" + repeated('0', 1000) + "\n", {number("16777216")}},
      {"16777217.00000000186264514923095703125" + repeated('0', 1000) + "1\n",
       {number("16777218")}},
      {"0." + repeated('0', 1000) + "1\n5\n", {number("0")}},
  };
  return cases;
}

using ReaderSyntax = PassesTable<syntax_cases>;

TEST_P(ReaderSyntax, ReadsTheStatedPasses) {
  expect_row_transcript();
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderSyntax, ReaderSyntax::rows(), ReaderSyntax::test_name);

}  // namespace
}  // namespace progtest
