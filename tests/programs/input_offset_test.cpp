// A program that ends at a zero leaves the rest of a regular file for the next program: the file
// offset, shared with whoever gave the program its standard input, is left just past the zero's
// text, as in `{ tesk; cat; } < file`. Input from a pipe is read as it comes and left as it is.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bytes.hpp"
#include "child.hpp"
#include "expectations.hpp"
#include "temp_dir.hpp"

namespace progtest {
namespace {

// Past the programs' first read of a file (64 KiB).
constexpr std::size_t past_the_first_read = 80000;

std::string repeated(std::string_view text, std::size_t count) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

struct OffsetCase {
  std::string_view name;
  std::string input;
  std::vector<Pass> passes;
  std::string rest;  // what the next reader of the file gets
};

std::vector<OffsetCase> offset_cases() {
  const std::size_t ones = past_the_first_read / 2;
  std::vector<Pass> many_ones(ones, number("1"));
  many_ones.push_back(number("0"));
  // The zero's text "0.000" starting two bytes before the end of the first read.
  std::vector<Pass> across(32767, number("1"));
  across.push_back(number("0"));
  // A megabyte after a zero at the start, built by append: "\n" + a string makes g++ 12 warn
  // wrongly (-Wrestrict).
  const std::string sevens = repeated("7\n", 1 << 19);
  const std::string after_zero = std::string("\n").append(sevens);
  return {
      {"the rest after the zero's line", "1\n0\nREST\n", {number("1"), number("0")}, "\nREST\n"},
      {"the rest of the zero's line", "1 0 5\n", {number("1"), number("0")}, " 5\n"},
      {"the zero at the end of the file", "1\n0", {number("1"), number("0")}, ""},
      {"no zero", "1\n2\n", {number("1"), number("2")}, ""},
      {"a zero past the first read", repeated("1\n", ones) + "0\nREST\n", many_ones, "\nREST\n"},
      {"a zero across the end of the first read", repeated("1\n", 32767) + "0.000\nREST\n", across,
       "\nREST\n"},
      {"a rest longer than a read", "0" + after_zero, {number("0")}, after_zero},
  };
}

std::string read_rest(int fd) {
  std::string rest;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) throw std::runtime_error("read failed");
    if (got == 0) return rest;
    rest.append(buffer, static_cast<std::size_t>(got));
  }
}

class InputOffset : public testing::TestWithParam<Which> {
 protected:
  void SetUp() override {
    // Text mode on Windows hides how far into the file the bytes read reach: nothing is given
    // back there.
    if (line_end == "\r\n") GTEST_SKIP() << "the offset is left as reading left it on Windows";
  }
  const Program& tested() const { return program(GetParam()); }
};

TEST_P(InputOffset, AZeroLeavesTheRestOfAFile) {
  for (const OffsetCase& offset_case : offset_cases()) {
    SCOPED_TRACE(std::string(offset_case.name));
    const TempDir dir;
    write_file(dir.path("input"), offset_case.input);
    const int fd = ::open(dir.path("input").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Child child(tested(), {.input = Stream::shared(fd)});
    const ExitStatus status = child.finish();
    const Transcript expected = transcript_of(tested(), offset_case.passes);
    EXPECT_EQ(status, expected.status());
    EXPECT_TRUE(same_bytes(expected.output(), child.output()));
    EXPECT_EQ(child.error(), "");
    EXPECT_TRUE(same_bytes(offset_case.rest, read_rest(fd)));
    ::close(fd);
  }
}

// Nothing can be given back to a pipe; the program ends at the zero as usual, with no message.
TEST_P(InputOffset, PipeInputEndsAtTheZeroAsUsual) {
  const std::vector<Pass> passes = {number("1"), number("0")};
  const Transcript expected = transcript_of(tested(), passes);
  for (const std::string_view input : {"1\n0\nREST\n", "1 0 5 6"}) {
    const Outcome outcome = run(tested(), input, Channel::pipes);
    EXPECT_EQ(outcome.output, expected.output()) << input;
    EXPECT_EQ(outcome.error, "") << input;
    EXPECT_EQ(outcome.status, ExitStatus::exited(0)) << input;
  }
}

// Someone else moves the shared offset while the program runs: the give-back at the zero finds
// the offset elsewhere than its reads left it, says so and leaves it. The program is held in a
// write (nothing reads its output) while the offset is moved.
TEST_P(InputOffset, AnOffsetMovedMeanwhileIsASeekError) {
  const TempDir dir;
  write_file(dir.path("input"), repeated("1\n", 100000) + "0\nREST\n");
  const int fd = ::open(dir.path("input").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  Child child(tested(), {.input = Stream::shared(fd)});
  // Held once its offset stays put.
  off_t seen = -1;
  for (off_t now = 0; now <= 0 || now != seen; std::this_thread::sleep_for(Duration{50})) {
    seen = now;
    now = ::lseek(fd, 0, SEEK_CUR);
  }
  ASSERT_GT(seen, 30000);
  ASSERT_EQ(::lseek(fd, 30000, SEEK_SET), 30000);
  EXPECT_EQ(child.finish(), ExitStatus::exited(1));
  EXPECT_EQ(child.error(),
            message_line(tested(), "seek error: File offset not where reading left it"));
  ::close(fd);
}

INSTANTIATE_TEST_SUITE_P(Each, InputOffset, both_programs(), program_name);

}  // namespace
}  // namespace progtest
