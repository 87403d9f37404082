#include "conversion/conversion_loop.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// A console behind the system-call table: input handed out a few bytes per read, every write
// logged with its descriptor, and failures injected where a test asks for them.
struct FakeConsole {
  std::string input;
  std::size_t read_size = 1;  // bytes handed out per read
  int read_error = 0;         // returned once the input is used up, instead of its end
  bool terminal = false;
  int write_error = 0;  // returned by every write to standard output
  int close_error = 0;
  std::size_t next = 0;
  std::vector<std::pair<int, std::string>> writes;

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
    [](int, char* buffer, std::size_t capacity) -> conv::IoResult {
      const std::size_t size =
          std::min({capacity, console->read_size, console->input.size() - console->next});
      std::memcpy(buffer, console->input.data() + console->next, size);
      console->next += size;
      return {size, size == 0 ? console->read_error : 0};
    },
    [](int descriptor, const char* data, std::size_t size) -> int {
      if (descriptor == 1 && console->write_error != 0) return console->write_error;
      console->writes.emplace_back(descriptor, std::string(data, size));
      return 0;
    },
    [](int) { return console->terminal; },
    [](int) { return console->close_error; },
};

constexpr conv::Converter doubler{"twice", "[TWICE]:", [](float x) { return 2 * x; }};

class ConversionLoop : public ::testing::Test {
 protected:
  void SetUp() override { console = &fake; }
  void TearDown() override { console = nullptr; }
  int run() { return conv::run_conversion_loop(doubler, fake_calls); }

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

TEST_F(ConversionLoop, ReportsAFailedWriteAtTheEnd) {
  fake.input = "1\n2\n0\nmore";
  fake.terminal = true;  // every piece is a write, and every one fails
  fake.write_error = ENOSPC;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(fake.next, fake.input.size() - 4) << "the loop goes on to the zero";
  EXPECT_EQ(fake.written_to(2), "twice: write error: " + std::string(std::strerror(ENOSPC)) + "\n");
}

TEST_F(ConversionLoop, ReportsAFailedClose) {
  fake.input.assign(1, '0');  // not = "0": g++ 12 warns wrongly there (GCC bug 105329)
  fake.close_error = EIO;
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(fake.written_to(2), "twice: write error: " + std::string(std::strerror(EIO)) + "\n");
}

TEST(NotANumberMessage, ShowsUnprintableBytesInHex) {
  EXPECT_EQ(conv::not_a_number_message("tesk", "abc"), "tesk: not a number: abc\n");
  EXPECT_EQ(conv::not_a_number_message("varu", std::string_view("\x00\x7F\x80\xFF~ \\", 7)),
            "varu: not a number: \\x00\\x7F\\x80\\xFF~ \\\n");
}

// The writes with those that follow one another to the same descriptor joined: what a reader of
// both streams sees, and in which order, whatever the pieces.
std::vector<std::pair<int, std::string>> joined(const std::vector<std::pair<int, std::string>>& w) {
  std::vector<std::pair<int, std::string>> all;
  for (const auto& [descriptor, text] : w) {
    if (!all.empty() && all.back().first == descriptor) {
      all.back().second += text;
    } else {
      all.emplace_back(descriptor, text);
    }
  }
  return all;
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
      EXPECT_EQ(joined(fake.writes), expected)
          << "pieces of " << read_size << (terminal ? " to a terminal" : "");
    }
  }
}
}  // namespace
