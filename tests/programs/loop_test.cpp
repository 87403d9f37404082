// The loop: one prompt per read, the stop test on the number just read, and the end of input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expectations.hpp"

namespace progtest {
namespace {

const std::vector<PassesCase>& loop_cases() {
  static const std::vector<PassesCase> cases = {
      // The end of input ends the loop at its prompt, whatever came before.
      {"", {}},
      {"\n", {}},
      {"\n\n \t\v\f\r\n", {}},
      {"5", {number("5")}},
      {"5\n", {number("5")}},
      {"5\n\n\n", {number("5")}},
      {"1e39\n", {number("1e39")}},

      // A zero ends the loop right after its answer line, wherever it stands.
      {"0", {number("0")}},
      {"0\n", {number("0")}},
      {"0\n5\n", {number("0")}},
      {"0 abc\n", {number("0")}},
      {"1000\n0\n", {number("1000"), number("0")}},
      {"1 2 0\n", {number("1"), number("2"), number("0")}},
      {"1 2 0 5\n", {number("1"), number("2"), number("0")}},

      // White space of every kind between numbers: no prompt of its own.
      {"1\n\n\n2\n\n0\n", {number("1"), number("2"), number("0")}},
      {" \t\v\f\r\n5 \t\v\f\r\n0\n", {number("5"), number("0")}},
      {"1\t2\v5\f12\r0", {number("1"), number("2"), number("5"), number("12"), number("0")}},
      {"5\r\n0\r\n", {number("5"), number("0")}},

      // Only zero stops: not a tiny value, not its answer 0.000000, not infinity.
      {"1e-44\n0\n", {number("1e-44"), number("0")}},
      {"-0.00001\n5\n", {number("-0.00001"), number("5")}},
      {"1e39\n-1e39\n0\n", {number("1e39"), number("-1e39"), number("0")}},
  };
  return cases;
}

using Loop = PassesTable<loop_cases>;

TEST_P(Loop, RunsThePasses) {
  expect_row_transcript();
}

INSTANTIATE_TEST_SUITE_P(Table, Loop, Loop::rows(), Loop::test_name);

}  // namespace
}  // namespace progtest
