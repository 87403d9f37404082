// Each known number text, typed alone on a line, gets its answer; the loop then ends or prompts
// again for input that has ended.

#include <gtest/gtest.h>

#include "expectations.hpp"
#include "known_answers.hpp"

namespace progtest {
namespace {

class Answers : public testing::TestWithParam<Row> {};

TEST_P(Answers, AnswerLineForOneNumber) {
  const auto [which, row] = GetParam();
  const KnownAnswer& known = known_answers()[row];
  const Program& tested = program(which);
  const Pass passes[] = {number(known.input)};
  expect_transcript(tested, std::string(known.input) + "\n", transcript_of(tested, passes));
}

INSTANTIATE_TEST_SUITE_P(Known, Answers, both_programs_times_rows(known_answers().size()),
                         [](const testing::TestParamInfo<Row>& info) {
                           return row_name(info, known_answers());
                         });

}  // namespace
}  // namespace progtest
