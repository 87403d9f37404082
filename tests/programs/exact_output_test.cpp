// Whole outputs spelled out byte for byte (these also check the expectations the tables build),
// standard error and output sharing one file, and command-line arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child.hpp"
#include "expectations.hpp"
#include "temp_dir.hpp"

namespace progtest {
namespace {

// One run written out by hand. The input is sent as it stands, while output and error go through
// with_line_ends before the comparison, so one row serves both line-end conventions.
struct Spelled {
  Which which;
  std::string_view input;
  std::string_view output;  // with "\n" for the platform's line end
  std::string_view error;
  // Becomes 1 once a text has been skipped, even when a zero then ends the run.
  int status;
};

// A prompt gets its line end from the answer or from the end of input, and a skipped text gives it
// none. So "5" writes 5 * 0.0254 = 0.127000, then a second prompt closed by a bare line end, while
// after "abc" the next prompt follows on the same line.
constexpr Spelled spelled_cases[] = {
    {Which::tesk, "1000\n0\n",
     "[CONV TESK] Mils->Milimeter, 0=exit:  Ans:25.400000\n"
     "[CONV TESK] Mils->Milimeter, 0=exit:  Ans:0.000000\n",
     "", 0},
    {Which::varu, "25.4\n0\n",
     "[CONV VARU] Milimeter->Mils, 0=exit:  Ans:1000.000000\n"
     "[CONV VARU] Milimeter->Mils, 0=exit:  Ans:0.000000\n",
     "", 0},
    {Which::tesk, "", "[CONV TESK] Mils->Milimeter, 0=exit:\n", "", 0},
    {Which::varu, "", "[CONV VARU] Milimeter->Mils, 0=exit:\n", "", 0},
    {Which::tesk, "5",
     "[CONV TESK] Mils->Milimeter, 0=exit:  Ans:0.127000\n"
     "[CONV TESK] Mils->Milimeter, 0=exit:\n",
     "", 0},
    {Which::tesk, "-1e39 abc\n0\n",
     "[CONV TESK] Mils->Milimeter, 0=exit:  Ans:-Inf\n"
     "[CONV TESK] Mils->Milimeter, 0=exit:"
     "[CONV TESK] Mils->Milimeter, 0=exit:  Ans:0.000000\n",
     "tesk: not a number: abc\n", 1},
    {Which::varu, "\xff",
     "[CONV VARU] Milimeter->Mils, 0=exit:"
     "[CONV VARU] Milimeter->Mils, 0=exit:\n",
     "varu: not a number: \\xFF\n", 1},
};

class SpelledOut : public testing::TestWithParam<std::size_t> {};

// The expected texts are literals and bypass transcript_of, so a mistake in building transcripts
// cannot hide here by agreeing with itself.
TEST_P(SpelledOut, GivesExactlyTheseBytes) {
  const Spelled& spelled = spelled_cases[GetParam()];
  for (const Channel channel : channels) {
    SCOPED_TRACE(std::string("through ") + std::string(to_string(channel)));
    const Outcome outcome = run(program(spelled.which), spelled.input, channel);
    EXPECT_EQ(outcome.output, with_line_ends(spelled.output));
    EXPECT_EQ(outcome.error, with_line_ends(spelled.error));
    EXPECT_EQ(outcome.status, ExitStatus::exited(spelled.status));
  }
}

// The end of Range is exclusive: seven rows give the indices 0 to 6, and a new row is picked up
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, SpelledOut,
                         testing::Range<std::size_t>(0, std::size(spelled_cases)));

class OutputAndArguments : public testing::TestWithParam<Which> {};

// The message follows the prompt before it and precedes the prompt after it: output written
// before a message is passed on first.
TEST_P(OutputAndArguments, MessageInItsPlaceWhenErrorSharesOutput) {
  const Program& tested = program(GetParam());
  const std::string input = "5\nabc\n0\n";
  // The skipped text stands between two numbers, so its message has output on both sides and a
  // misplaced one changes the merged text.
  const Pass passes[] = {number("5"), skipped("abc"), number("0")};
  const Transcript expected = transcript_of(tested, passes);

  const TempDir dir;
  write_file(dir.path("input"), input);
  Child into_file(tested, {.input = Stream::file(dir.path("input")),
                           .output = Stream::file(dir.path("output")),
                           .error = Stream::same_as_stdout()});
  // The file is compared only after the program has ended, because output may wait in the
  // program's buffer until then.
  EXPECT_EQ(into_file.finish(), expected.status());
  EXPECT_EQ(read_file(dir.path("output")), expected.merged());

  Child into_pipe(tested, {.error = Stream::same_as_stdout()});
  into_pipe.send(input);
  EXPECT_EQ(into_pipe.finish(), expected.status());
  EXPECT_EQ(into_pipe.output(), expected.merged());
}

// The input holds a text that is skipped, so the expected error text is not empty and the status
// is not 0; an argument that silenced either would show.
TEST_P(OutputAndArguments, IgnoresArguments) {
  const Program& tested = program(GetParam());
  const std::string input = "1000\nabc\n0\n";
  const Pass passes[] = {number("1000"), skipped("abc"), number("0")};
  const Transcript expected = transcript_of(tested, passes);
  // "0" and "1000" would change the answers if arguments were taken as input, and the last list
  // covers an empty argument and one with a blank inside.
  const std::vector<std::vector<std::string>> argument_lists = {
      {"--help"}, {"--version"}, {"-h", "foo"}, {"0"}, {"1000"}, {"-"}, {"", "x y"}};
  for (const auto& args : argument_lists) {
    SCOPED_TRACE("arguments: " + testing::PrintToString(args));
    expect_transcript(tested, input, expected, args);
  }
}

INSTANTIATE_TEST_SUITE_P(Each, OutputAndArguments, both_programs(), program_name);

}  // namespace
}  // namespace progtest
