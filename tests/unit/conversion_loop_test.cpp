#include "conversion/conversion_loop.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "tests/fake_console.hpp"

namespace {

using fake::Call;
using fake::every_use;
using fake::Fault;

// On Windows the offset is left where reading left it (text mode), and standard output is passed
// on before every message (no two destinations can be told apart there).
#ifdef _WIN32
constexpr bool windows = true;
#else
constexpr bool windows = false;
#endif

// Input handed out one byte per read unless a test says otherwise, so that every number spans
// reads.
fake::Console console_of(std::string_view input, std::size_t piece_size = 1) {
  fake::Console console;
  console.input = input;
  console.piece_size = piece_size;
  return console;
}

class ConversionLoop : public ::testing::Test {
 protected:
  int run() {
    const fake::Use use(console);
    return conv::run_conversion_loop(
        "twice", "[TWICE]:", conv::x87::PlainConverter{[](float x) { return 2 * x; }},
        fake::system_calls);
  }

  fake::Console console = console_of("");
};

TEST_F(ConversionLoop, WritesThroughToATerminalPieceByPiece) {
  console = console_of("1.5\n\n  2 0\nmore");
  console.terminal = true;
  EXPECT_EQ(run(), 0);
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "[TWICE]:"},         {1, "  Ans:3.000000\n"}, {1, "[TWICE]:"},
      {1, "  Ans:4.000000\n"}, {1, "[TWICE]:"},         {1, "  Ans:0.000000\n"},
  };
  EXPECT_EQ(console.writes, expected);
  EXPECT_EQ(console.delivered(), console.input.size() - 4)
      << "read no further than the byte after the 0";
}

TEST_F(ConversionLoop, CollectsOutputForAFileOrPipe) {
  console = console_of("1\n2\n", 1000);
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(console.writes.size(), 1u);
  EXPECT_EQ(console.writes[0].second, "[TWICE]:  Ans:2.000000\n[TWICE]:  Ans:4.000000\n[TWICE]:\n");
}

TEST_F(ConversionLoop, SkipsTextThatIsNotANumber) {
  console = console_of("x 1 +\n-- 0");
  EXPECT_EQ(run(), 1);
  // Where the two streams share a destination, output written before each message leaves
  // before it.
  const fake::Writes expected = {
      {1, "[TWICE]:"},
      {2, "twice: not a number: x\n"},
      {1, "[TWICE]:  Ans:2.000000\n[TWICE]:"},
      {2, "twice: not a number: +\n"},
      {1, "[TWICE]:"},
      {2, "twice: not a number: --\n"},
      {1, "[TWICE]:  Ans:0.000000\n"},
  };
  EXPECT_EQ(console.writes, expected);

  // Elsewhere each message is one write, and the output stays in its block.
  if (windows) return;
  console = console_of("x 1 +\n-- 0");
  console.error_elsewhere = true;
  EXPECT_EQ(run(), 1);
  const fake::Writes apart = {
      {2, "twice: not a number: x\n"},
      {2, "twice: not a number: +\n"},
      {2, "twice: not a number: --\n"},
      {1, "[TWICE]:[TWICE]:  Ans:2.000000\n[TWICE]:[TWICE]:[TWICE]:  Ans:0.000000\n"},
  };
  EXPECT_EQ(console.writes, apart);
}

TEST_F(ConversionLoop, EndOfInputCompletesThePromptLine) {
  for (const char* input : {"", "   ", "5"}) {
    console = console_of(input);
    EXPECT_EQ(run(), 0) << input;
    const std::string expected =
        std::string(input) == "5" ? "[TWICE]:  Ans:10.000000\n[TWICE]:\n" : "[TWICE]:\n";
    EXPECT_EQ(console.written_to(1), expected);
    EXPECT_EQ(console.written_to(2), "");
  }
}

TEST_F(ConversionLoop, ReportsAFailedReadAtTheEnd) {
  console = console_of("1 ");
  console.end_error = EIO;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.written_to(1), "[TWICE]:  Ans:2.000000\n[TWICE]:\n");
  EXPECT_EQ(console.written_to(2), "twice: read error: " + std::string(std::strerror(EIO)) + "\n");
}

// The first failed write ends the loop: no more input is read, nothing more is written, and
// the error is reported once at the end. On a terminal every piece is a write; into a file the
// first write is the first full block.
TEST_F(ConversionLoop, AFailedWriteEndsTheLoopAtOnce) {
  std::string input;
  for (int i = 0; i < 400000; ++i) input += "1\n";
  input += "0\nmore\n";
  for (const bool terminal : {true, false}) {
    for (const std::size_t good_writes : {0u, 1u, 3u}) {
      console = console_of(input, 100);
      console.terminal = terminal;
      console.faults = {Fault{Call::write, EPIPE, good_writes + 1, every_use, 1}};
      SCOPED_TRACE(std::to_string(good_writes) + " good writes" +
                   (terminal ? " to a terminal" : ""));
      EXPECT_EQ(run(), 1);
      EXPECT_EQ(console.failed_output_writes, 1u);
      EXPECT_EQ(console.reads_after_failed_write, 0u);
      EXPECT_LT(console.delivered(), input.size() / 2) << "the loop went on reading";
      EXPECT_EQ(console.written_to(2),
                "twice: write error: " + std::string(std::strerror(EPIPE)) + "\n");
      EXPECT_EQ(console.uses_of(Call::fstat, 0), 0u) << "the loop did not end at the zero";
    }
  }
}

// A message that cannot be written is lost, and nothing else changes.
TEST_F(ConversionLoop, AFailedMessageChangesNothingElse) {
  console = console_of("x 1 0 5", 1000);
  console.faults = {Fault{Call::write, EIO, 1, every_use, 2}};
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.written_to(1), "[TWICE]:[TWICE]:  Ans:2.000000\n[TWICE]:  Ans:0.000000\n");
  EXPECT_EQ(console.written_to(2), "");
  EXPECT_EQ(console.given_back(), windows ? 0u : 2u);
}

// At a zero, what was read past its text goes back to the input (where the platform can take it
// back); at the end of input nothing is left to give back.
TEST_F(ConversionLoop, GivesBackWhatWasReadPastTheZero) {
  struct Case {
    std::string input;
    std::size_t read_size;
    bool terminal;
    std::size_t given_back;
  };
  const Case cases[] = {
      {"1\n0\nREST\n", 1000, false, 6},
      {"1\n0\nREST\n", 1000, true, 6},
      {"1 0 5\n", 1000, false, 3},
      {"1\n-0.0e7\nREST\n", 3, false, 1},  // the zero's text spans reads
      {"0\nREST", 1, true, 1},             // the byte that ended the zero
      {"1 2 0", 1000, false, 0},           // nothing read past the zero
      {"1\n2\n", 1000, false, 0},          // the end of input
  };
  for (const Case& c : cases) {
    console = console_of(c.input, c.read_size);
    console.terminal = c.terminal;
    EXPECT_EQ(run(), 0) << c.input;
    EXPECT_EQ(console.given_back(), windows ? 0u : c.given_back)
        << c.input << " in reads of " << c.read_size;
  }
}

TEST_F(ConversionLoop, ReportsAFailedGiveBack) {
  if (windows) GTEST_SKIP() << "nothing is given back on Windows";
  console = console_of("0\nREST", 1000);
  console.faults = {Fault{Call::lseek, EINVAL}};
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.written_to(1), "[TWICE]:  Ans:0.000000\n");
  EXPECT_EQ(console.written_to(2),
            "twice: seek error: " + std::string(std::strerror(EINVAL)) + "\n");
}

TEST_F(ConversionLoop, ReportsAFailedClose) {
  console = console_of("0");
  console.faults = {Fault{Call::close, EIO, 1, 1, 1}};
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.written_to(2), "twice: write error: " + std::string(std::strerror(EIO)) + "\n");
}

// Without memory for its buffers the loop says so, reads nothing and writes nothing else.
TEST_F(ConversionLoop, NoMemoryIsToldOnStandardError) {
  console = console_of("1 0");
  console.faults = {Fault{Call::allocate, ENOMEM}};
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(console.writes, (fake::Writes{{2, "twice: out of memory\n"}}));
  EXPECT_TRUE(console.reads.empty());
  EXPECT_EQ(console.held_memory, 0u);
}

TEST(NotANumberMessage, ShowsUnprintableBytesInHexAndBackslashesDoubled) {
  EXPECT_EQ(conv::not_a_number_message("tesk", "abc").view(), "tesk: not a number: abc\n");
  EXPECT_EQ(conv::not_a_number_message("varu", std::string_view("\x00\x7F\x80\xFF~ \\", 7)).view(),
            "varu: not a number: \\x00\\x7F\\x80\\xFF~ \\\\\n");
  // The escape byte and the four characters that spell it give different messages.
  EXPECT_EQ(conv::not_a_number_message("tesk", "\x1B").view(), "tesk: not a number: \\x1B\n");
  EXPECT_EQ(conv::not_a_number_message("tesk", "\\x1B").view(), "tesk: not a number: \\\\x1B\n");
}

// Numbers already complete in the input buffer are read a few at a time and answered after; the
// text written, and where the messages fall in it, must not depend on how the input arrives or
// on whether the output is a terminal. The zero ends the loop even inside a batch.
TEST_F(ConversionLoop, BufferedNumbersGiveTheSameTextInAnyPieces) {
  std::string input;
  for (int i = 1; i <= 20; ++i) input += std::to_string(i) + ".25\n";
  input += "x 7 8 9 10.5 11 12 13 14 15 +\n16 17 0 18 19\n";
  std::string answers;
  for (int i = 1; i <= 20; ++i) answers += "[TWICE]:  Ans:" + std::to_string(2 * i) + ".500000\n";
  const std::vector<std::pair<int, std::string>> expected = {
      {1, answers + "[TWICE]:"},
      {2, "twice: not a number: x\n"},
      {1,
       "[TWICE]:  Ans:14.000000\n[TWICE]:  Ans:16.000000\n[TWICE]:  Ans:18.000000\n"
       "[TWICE]:  Ans:21.000000\n[TWICE]:  Ans:22.000000\n[TWICE]:  Ans:24.000000\n"
       "[TWICE]:  Ans:26.000000\n[TWICE]:  Ans:28.000000\n[TWICE]:  Ans:30.000000\n[TWICE]:"},
      {2, "twice: not a number: +\n"},
      {1, "[TWICE]:  Ans:32.000000\n[TWICE]:  Ans:34.000000\n[TWICE]:  Ans:0.000000\n"},
  };
  for (const bool terminal : {false, true}) {
    for (const std::size_t read_size : {1u, 2u, 5u, 9u, 64u, 1000u}) {
      console = console_of(input, read_size);
      console.terminal = terminal;
      EXPECT_EQ(run(), 1);
      EXPECT_EQ(fake::joined(console.writes), expected)
          << "pieces of " << read_size << (terminal ? " to a terminal" : "");
    }
  }
}
// The prompt and the answer lead go out as one block of fixed size: the longest prompt that fits
// keeps the lead whole, and a longer one is refused (it does not compile) rather than cut.
constexpr std::array<char, conv::PromptAndLead::max_prompt + 1> prompt_letters = [] {
  std::array<char, conv::PromptAndLead::max_prompt + 1> letters{};
  letters.fill('p');
  return letters;
}();
constexpr std::string_view longest_prompt(prompt_letters.data(), conv::PromptAndLead::max_prompt);

TEST(PromptAndLead, PromptFitsItsBlockOrIsRefused) {
  constexpr conv::PromptAndLead texts(longest_prompt);
  std::string line(conv::PromptAndLead::line_room, '#');
  const char* const end =
      texts.put_answer_line(conv::PromptAndLead::From::prompt, 1.5f, line.data());
  EXPECT_EQ(std::string(line.data(), static_cast<std::size_t>(end - line.data())),
            std::string(longest_prompt) + "  Ans:1.500000\n");
  static_assert(conv::PromptAndLead::fits(longest_prompt));
  static_assert(!conv::PromptAndLead::fits({prompt_letters.data(), prompt_letters.size()}));
}

}  // namespace
