#include "conversion/conversion_loop.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/fake_console.hpp"

namespace {

// A console behind the system-call table: input handed out a few bytes per read, every write
// logged with its descriptor, and failures injected where a test asks for them.
struct FakeConsole {
  std::string input;
  std::size_t read_size = 1;  // bytes handed out per read
  int read_error = 0;         // returned once the input is used up, instead of its end
  bool terminal = false;
  int write_error = 0;          // returned by writes to standard output...
  std::size_t good_writes = 0;  // ...once this many have succeeded
  int message_write_error = 0;  // returned by every write to standard error
  int close_error = 0;
  int seek_back_error = 0;
  std::size_t next = 0;
  std::vector<std::pair<int, std::string>> writes;
  std::size_t failed_writes = 0;
  std::size_t reads_after_failed_write = 0;
  std::vector<std::pair<int, std::size_t>> given_back;  // descriptor and bytes, per seek_back

  std::string written_to(int descriptor) const {
    std::string all;
    for (const auto& [d, text] : writes) {
      if (d == descriptor) all += text;
    }
    return all;
  }
};

// The table holds plain function pointers, so the fake in use is reached through this pointer.
FakeConsole* console = nullptr;

const conv::SystemCalls fake_calls{
    .read = [](int, char* buffer, std::size_t capacity) -> conv::IoResult {
      if (console->failed_writes != 0) ++console->reads_after_failed_write;
      const std::size_t size =
          std::min({capacity, console->read_size, console->input.size() - console->next});
      std::memcpy(buffer, console->input.data() + console->next, size);
      console->next += size;
      return {size, size == 0 ? console->read_error : 0};
    },
    .write_all = [](int descriptor, const char* data, std::size_t size) -> int {
      const int error = descriptor == 2 ? console->message_write_error
                        : console->writes.size() >= console->good_writes ? console->write_error
                                                                         : 0;
      if (error != 0) {
        ++console->failed_writes;
        return error;
      }
      console->writes.emplace_back(descriptor, std::string(data, size));
      return 0;
    },
    .is_terminal = [](int) { return console->terminal; },
    .close = [](int) { return console->close_error; },
    .seek_back =
        [](int descriptor, std::size_t bytes) {
          console->given_back.emplace_back(descriptor, bytes);
          return console->seek_back_error;
        },
    .prepare_block_output = [](int) {},
};

class ConversionLoop : public ::testing::Test {
 protected:
  void SetUp() override { console = &fake; }
  void TearDown() override { console = nullptr; }
  int run() {
    return conv::run_conversion_loop(
        "twice", "[TWICE]:", [](float x) { return 2 * x; }, fake_calls);
  }

  FakeConsole fake;
};

TEST_F(ConversionLoop, WritesThroughToATerminalPieceByPiece) {
  fake.input = "1.5\n\n  2 0\nmore";
  fake.terminal = true;
  EXPECT_EQ(run(), 0);
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "[TWICE]:"},         {1, "  Ans:3.000000\n"}, {1, "[TWICE]:"},
      {1, "  Ans:4.000000\n"}, {1, "[TWICE]:"},         {1, "  Ans:0.000000\n"},
  };
  EXPECT_EQ(fake.writes, expected);
  EXPECT_EQ(fake.next, fake.input.size() - 4) << "read no further than the byte after the 0";
}

TEST_F(ConversionLoop, CollectsOutputForAFileOrPipe) {
  fake.input = "1\n2\n";
  fake.read_size = 1000;
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(fake.writes.size(), 1u);
  EXPECT_EQ(fake.writes[0].second, "[TWICE]:  Ans:2.000000\n[TWICE]:  Ans:4.000000\n[TWICE]:\n");
}

TEST_F(ConversionLoop, SkipsTextThatIsNotANumber) {
  fake.input = "x 1 +\n-- 0";
  EXPECT_EQ(run(), 1);
  // Output written before each message leaves before it.
  const std::vector<std::pair<int, std::string>> expected = {
      {1, "[TWICE]:"},
      {2, "twice: not a number: x\n"},
      {1, "[TWICE]:  Ans:2.000000\n[TWICE]:"},
      {2, "twice: not a number: +\n"},
      {1, "[TWICE]:"},
      {2, "twice: not a number: --\n"},
      {1, "[TWICE]:  Ans:0.000000\n"},
  };
  EXPECT_EQ(fake.writes, expected);
}

TEST_F(ConversionLoop, EndOfInputCompletesThePromptLine) {
  for (const char* input : {"", "   ", "5"}) {
    fake = FakeConsole{};
    fake.input = input;
    EXPECT_EQ(run(), 0) << input;
    const std::string expected =
        std::string(input) == "5" ? "[TWICE]:  Ans:10.000000\n[TWICE]:\n" : "[TWICE]:\n";
    EXPECT_EQ(fake.written_to(1), expected);
    EXPECT_EQ(fake.written_to(2), "");
  }
}

TEST_F(ConversionLoop, ReportsAFailedReadAtTheEnd) {
  fake.input = "1 ";
  fake.read_error = EIO;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(fake.written_to(1), "[TWICE]:  Ans:2.000000\n[TWICE]:\n");
  EXPECT_EQ(fake.written_to(2), "twice: read error: " + std::string(std::strerror(EIO)) + "\n");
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
      fake = FakeConsole{};
      fake.input = input;
      fake.read_size = 100;
      fake.terminal = terminal;
      fake.write_error = EPIPE;
      fake.good_writes = good_writes;
      SCOPED_TRACE(std::to_string(good_writes) + " good writes" +
                   (terminal ? " to a terminal" : ""));
      EXPECT_EQ(run(), 1);
      EXPECT_EQ(fake.failed_writes, 1u);
      EXPECT_EQ(fake.reads_after_failed_write, 0u);
      EXPECT_LT(fake.next, input.size() / 2) << "the loop went on reading";
      EXPECT_EQ(fake.written_to(2),
                "twice: write error: " + std::string(std::strerror(EPIPE)) + "\n");
      EXPECT_TRUE(fake.given_back.empty()) << "the loop did not end at the zero";
    }
  }
}

// A message that cannot be written is lost, and nothing else changes.
TEST_F(ConversionLoop, AFailedMessageChangesNothingElse) {
  fake.input = "x 1 0 5";
  fake.read_size = 1000;
  fake.message_write_error = EIO;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(fake.written_to(1), "[TWICE]:[TWICE]:  Ans:2.000000\n[TWICE]:  Ans:0.000000\n");
  EXPECT_EQ(fake.written_to(2), "");
  EXPECT_EQ(fake.given_back, (std::vector<std::pair<int, std::size_t>>{{0, 2}}));
}

// At a zero, what was read past its text goes back to the input (where the platform can take it
// back); at the end of input nothing is left to give back.
TEST_F(ConversionLoop, GivesBackWhatWasReadPastTheZero) {
  struct Case {
    std::string input;
    std::size_t read_size;
    bool terminal;
    std::vector<std::pair<int, std::size_t>> given_back;
  };
  const Case cases[] = {
      {"1\n0\nREST\n", 1000, false, {{0, 6}}},
      {"1\n0\nREST\n", 1000, true, {{0, 6}}},
      {"1 0 5\n", 1000, false, {{0, 3}}},
      {"1\n-0.0e7\nREST\n", 3, false, {{0, 1}}},  // the zero's text spans reads
      {"0\nREST", 1, true, {{0, 1}}},             // the byte that ended the zero
      {"1 2 0", 1000, false, {}},                 // nothing read past the zero
      {"1\n2\n", 1000, false, {}},                // the end of input
  };
  for (const Case& c : cases) {
    fake = FakeConsole{};
    fake.input = c.input;
    fake.read_size = c.read_size;
    fake.terminal = c.terminal;
    EXPECT_EQ(run(), 0) << c.input;
    EXPECT_EQ(fake.given_back, c.given_back) << c.input << " in reads of " << c.read_size;
  }
}

TEST_F(ConversionLoop, ReportsAFailedGiveBack) {
  fake.input = "0\nREST";
  fake.read_size = 1000;
  fake.seek_back_error = EINVAL;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(fake.written_to(1), "[TWICE]:  Ans:0.000000\n");
  EXPECT_EQ(fake.written_to(2), "twice: seek error: " + std::string(std::strerror(EINVAL)) + "\n");
}

TEST_F(ConversionLoop, ReportsAFailedClose) {
  fake.input.assign(1, '0');  // not = "0": g++ 12 warns wrongly there (GCC bug 105329)
  fake.close_error = EIO;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(fake.written_to(2), "twice: write error: " + std::string(std::strerror(EIO)) + "\n");
}

TEST(NotANumberMessage, ShowsUnprintableBytesInHexAndBackslashesDoubled) {
  EXPECT_EQ(conv::not_a_number_message("tesk", "abc"), "tesk: not a number: abc\n");
  EXPECT_EQ(conv::not_a_number_message("varu", std::string_view("\x00\x7F\x80\xFF~ \\", 7)),
            "varu: not a number: \\x00\\x7F\\x80\\xFF~ \\\\\n");
  // The escape byte and the four characters that spell it give different messages.
  EXPECT_EQ(conv::not_a_number_message("tesk", "\x1B"), "tesk: not a number: \\x1B\n");
  EXPECT_EQ(conv::not_a_number_message("tesk", "\\x1B"), "tesk: not a number: \\\\x1B\n");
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
      fake = FakeConsole{};
      fake.input = input;
      fake.read_size = read_size;
      fake.terminal = terminal;
      EXPECT_EQ(run(), 1);
      EXPECT_EQ(fake::joined(fake.writes), expected)
          << "pieces of " << read_size << (terminal ? " to a terminal" : "");
    }
  }
}
// The prompt and the answer lead go out as one block of fixed size: the longest prompt that fits
// keeps the lead whole, and a longer one is refused rather than cut. The longest answer text
// fills the line's room with either start.
TEST(PromptAndLead, PromptFitsItsBlockOrIsRefused) {
  using From = conv::PromptAndLead::From;
  const std::string longest(conv::PromptAndLead::max_prompt, 'p');
  const conv::PromptAndLead texts(longest);
  const float widest = -std::numeric_limits<float>::max();
  const std::string answer = "  Ans:-340282346638528859811704183484516925440.000000\n";
  for (const From from : {From::prompt, From::lead}) {
    std::string line(conv::PromptAndLead::line_room, '#');
    const char* const end = texts.put_answer_line(from, widest, line.data());
    EXPECT_EQ(std::string(line.data(), static_cast<std::size_t>(end - line.data())),
              (from == From::prompt ? longest : "") + answer);
  }
  EXPECT_THROW(conv::PromptAndLead(longest + "p"), std::length_error);
}

}  // namespace
