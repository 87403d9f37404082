// At a terminal every prompt and answer line is on the screen at once: each is checked before
// the next input is sent.

#include <gtest/gtest.h>

#include <string>

#include "child.hpp"
#include "expectations.hpp"
#include "known_answers.hpp"

namespace progtest {
namespace {

constexpr std::string_view end_of_input_byte = "\x04";  // control-D at the start of a line

class Terminal : public testing::TestWithParam<Which> {
 protected:
  const Program& tested() const { return program(GetParam()); }
  std::string answer(std::string_view input) const {
    return answer_line(answer_text(known_answer(input), GetParam()));
  }
  std::string message(std::string_view shown) const {
    return message_line(tested(), "not a number: " + std::string(shown));
  }
  static progtest::Setup at_terminal() {
    return {.input = Stream::terminal(),
            .output = Stream::terminal(),
            .error = Stream::same_as_stdout()};
  }
};

TEST_P(Terminal, EachPromptIsShownBeforeInputIsSent) {
  Child child(tested(), at_terminal());
  std::string shown = tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.send("1000\n");
  shown += answer("1000") + tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.send("0\n");
  shown += answer("0");
  EXPECT_EQ(child.finish(), ExitStatus::exited(0));
  EXPECT_EQ(child.output(), shown);
}

TEST_P(Terminal, NumbersOnOneLineRunOneAfterAnother) {
  Child child(tested(), at_terminal());
  std::string shown = tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.send("1 2 0\n");
  shown += answer("1") + tested().prompt + answer("2") + tested().prompt + answer("0");
  EXPECT_EQ(child.finish(), ExitStatus::exited(0));
  EXPECT_EQ(child.output(), shown);
}

TEST_P(Terminal, MessageComesAfterItsPromptAndBeforeTheNext) {
  Child child(tested(), at_terminal());
  std::string shown = tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.send("abc\n");
  shown += message("abc") + tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.send("5\n");
  shown += answer("5") + tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.send(end_of_input_byte);
  shown += line_end;
  EXPECT_EQ(child.finish(), ExitStatus::exited(1));
  EXPECT_EQ(child.output(), shown);
}

TEST_P(Terminal, EndOfInputEndsTheLineOfThePrompt) {
  Child child(tested(), at_terminal());
  std::string shown = tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.send(end_of_input_byte);
  shown += line_end;
  EXPECT_EQ(child.finish(), ExitStatus::exited(0));
  EXPECT_EQ(child.output(), shown);
}

// Input from a pipe that carries one line at a time: each number is answered on the screen as
// soon as its line arrives.
TEST_P(Terminal, AnswersLinesFromAPipeAsTheyArrive) {
  Child child(
      tested(),
      {.input = Stream::pipe(), .output = Stream::terminal(), .error = Stream::same_as_stdout()});
  std::string shown = tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.send("1000\n");
  shown += answer("1000") + tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  // A blank ends a number as a line end does: no need to wait for the rest of the line.
  child.send("2 ");
  shown += answer("2") + tested().prompt;
  EXPECT_EQ(child.await_output(shown.size()), shown);

  child.close_input();
  shown += line_end;
  EXPECT_EQ(child.finish(), ExitStatus::exited(0));
  EXPECT_EQ(child.output(), shown);
}

INSTANTIATE_TEST_SUITE_P(Each, Terminal, both_programs(), program_name);

}  // namespace
}  // namespace progtest
