#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "passes.hpp"
#include "program.hpp"
#include "run.hpp"
#include "transcript.hpp"

namespace progtest {

// One row of a table: an input and what the passes of the loop do with it.
struct PassesCase {
  std::string input;
  std::vector<Pass> passes;
};

// Both programs as the parameter of a suite taking Which, and the test name for each ("tesk",
// "varu"): INSTANTIATE_TEST_SUITE_P(Each, Suite, both_programs(), program_name).
inline auto both_programs() {
  return testing::Values(Which::tesk, Which::varu);
}

inline std::string program_name(const testing::TestParamInfo<Which>& info) {
  return std::string(to_string(info.param));
}

// A row of a table run on one program: parameterized tests take both programs times all rows.
using Row = std::tuple<Which, std::size_t>;

inline auto both_programs_times_rows(std::size_t rows) {
  return testing::Combine(both_programs(), testing::Range<std::size_t>(0, rows));
}

// A test name for one row: the program, the row number and the input's letters and digits.
std::string case_name(Which which, std::size_t row, std::string_view input);

// The test name of a row of the given table.
template <typename Table>
std::string row_name(const testing::TestParamInfo<Row>& info, const Table& table) {
  const std::size_t row = std::get<1>(info.param);
  return case_name(std::get<0>(info.param), row, table[row].input);
}

// Runs the program, with these command-line arguments, on the input through files and through
// pipes; each must give the transcript.
void expect_transcript(const Program& program, std::string_view input, const Transcript& expected,
                       const std::vector<std::string>& args = {});

// A suite over a table of PassesCase rows: one test for each program and row, named after the
// row. A table's test file holds
//   using Loop = PassesTable<loop_cases>;
//   TEST_P(Loop, RunsThePasses) { expect_row_transcript(); }
//   INSTANTIATE_TEST_SUITE_P(Table, Loop, Loop::rows(), Loop::test_name);
// and GoogleTest names the tests Table/Loop.RunsThePasses/tesk_0_ and so on.
template <const std::vector<PassesCase>& (*cases)()>
class PassesTable : public testing::TestWithParam<Row> {
 public:
  static auto rows() { return both_programs_times_rows(cases().size()); }

  static std::string test_name(const testing::TestParamInfo<Row>& info) {
    return row_name(info, cases());
  }

 protected:
  // The row's input, on the row's program, gives the transcript of the row's passes.
  void expect_row_transcript() const {
    const auto [which, row] = GetParam();
    const PassesCase& row_case = cases()[row];
    const Program& tested = program(which);
    expect_transcript(tested, row_case.input, transcript_of(tested, row_case.passes));
  }
};

// The text with each "\n" turned into the platform's line end.
std::string with_line_ends(std::string_view text);

}  // namespace progtest
