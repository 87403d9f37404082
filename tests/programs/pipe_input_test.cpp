// Input from a pipe that stays open: the reader takes no more than the next number needs, and
// output into a pipe waits in its buffer until something passes it on.

#include <gtest/gtest.h>

#include <string>

#include "child.hpp"
#include "expectations.hpp"
#include "known_answers.hpp"

namespace progtest {
namespace {

// Long enough that a program writing line by line shows it; a correct one costs only this wait.
constexpr Duration quiet_wait{300};

class PipeInput : public testing::TestWithParam<Which> {};

// The messages show that each text was read without the pipe being closed. Standard error is a
// pipe of its own here, so the output stays in its block meanwhile.
TEST_P(PipeInput, HandlesEachLineAsItArrives) {
  const Which which = GetParam();
  const Program& tested = program(which);
  auto answer = [&](std::string_view input) {
    return answer_line(answer_text(known_answer(input), which));
  };
  Child child(tested, {});

  child.send("1000\n2\n");
  EXPECT_TRUE(child.quiet_for(quiet_wait)) << "output into a pipe left before its buffer was full";

  child.send("abc\n");
  const std::string message = message_line(tested, "not a number: abc");
  EXPECT_EQ(child.await_error(message.size()), message);
  child.send("xyz\n");
  const std::string second = message_line(tested, "not a number: xyz");
  EXPECT_EQ(child.await_error(message.size() + second.size()), message + second);
  // (Windows passes the output on before every message: its descriptors cannot be compared.)
  if (line_end != "\r\n") {
    EXPECT_EQ(child.output(), "") << "output passed on for a message that goes elsewhere";
  }

  child.send("0\n");
  EXPECT_EQ(child.finish(), ExitStatus::exited(1));
  EXPECT_EQ(child.output(), tested.prompt + answer("1000") + tested.prompt + answer("2") +
                                tested.prompt + tested.prompt + tested.prompt + answer("0"));
}

// Where standard error goes with standard output into one pipe, the output written before a
// message is passed on first, so that the two arrive in order.
TEST_P(PipeInput, PassesOnTheOutputBeforeAMessageIntoTheSamePipe) {
  const Which which = GetParam();
  const Program& tested = program(which);
  Child child(tested, {.error = Stream::same_as_stdout()});

  child.send("1000\n");
  EXPECT_TRUE(child.quiet_for(quiet_wait)) << "output into a pipe left before its buffer was full";
  child.send("abc\n");
  const std::string written = tested.prompt +
                              answer_line(answer_text(known_answer("1000"), which)) +
                              tested.prompt + message_line(tested, "not a number: abc");
  EXPECT_EQ(child.await_output(written.size()), written);

  child.send("0\n");
  EXPECT_EQ(child.finish(), ExitStatus::exited(1));
}

INSTANTIATE_TEST_SUITE_P(Each, PipeInput, both_programs(), program_name);

}  // namespace
}  // namespace progtest
