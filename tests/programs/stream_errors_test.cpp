// Failures of the standard streams: output that cannot be written and input that cannot be read
// end in one message and exit status 1.

#include <gtest/gtest.h>

#include <string>

#include "child.hpp"
#include "expectations.hpp"
#include "temp_dir.hpp"

namespace progtest {
namespace {

class StreamErrors : public testing::TestWithParam<Which> {};

// Writing to /dev/full always fails with ENOSPC.
TEST_P(StreamErrors, FullDeviceIsAWriteError) {
  const Program& tested = program(GetParam());
  const std::string message = message_line(tested, "write error: No space left on device");

  Child from_pipe(tested, {.output = Stream::file("/dev/full")});
  from_pipe.send("1\n0\n");
  EXPECT_EQ(from_pipe.finish(), ExitStatus::exited(1));
  EXPECT_EQ(from_pipe.error(), message);

  const TempDir dir;
  write_file(dir.path("input"), "1\n0\n");
  Child from_file(tested,
                  {.input = Stream::file(dir.path("input")), .output = Stream::file("/dev/full")});
  EXPECT_EQ(from_file.finish(), ExitStatus::exited(1));
  EXPECT_EQ(from_file.error(), message);
}

// Output far beyond any buffer fails while the loop still runs: still one message at the end.
TEST_P(StreamErrors, FullDeviceGivesOneMessageForMuchOutput) {
  const Program& tested = program(GetParam());
  std::string input;
  for (int i = 0; i < 20000; ++i) input += "1000\n";
  input += "0\n";
  Child child(tested, {.output = Stream::file("/dev/full")});
  child.send(input);
  EXPECT_EQ(child.finish(), ExitStatus::exited(1));
  EXPECT_EQ(child.error(), message_line(tested, "write error: No space left on device"));
}

// Reading a directory fails (EISDIR on POSIX, EINVAL on Windows; the reason is the platform's
// own text): the loop ends as at the end of input.
TEST_P(StreamErrors, DirectoryAsInputIsAReadError) {
  const Program& tested = program(GetParam());
  Child child(tested, {.input = Stream::file("/")});
  EXPECT_EQ(child.finish(), ExitStatus::exited(1));
  EXPECT_EQ(child.output(), tested.prompt + std::string(kLineEnd));
  const std::string lead = tested.name + ": read error: ";
  EXPECT_EQ(child.error().substr(0, lead.size()), lead);
  EXPECT_GT(child.error().size(), lead.size() + kLineEnd.size()) << "the reason is missing";
  EXPECT_TRUE(child.error().ends_with(kLineEnd)) << child.error();
  EXPECT_EQ(child.error().find('\n'), child.error().size() - 1) << "one line";
}

INSTANTIATE_TEST_SUITE_P(Each, StreamErrors, testing::Values(Which::kTesk, Which::kVaru),
                         [](const testing::TestParamInfo<Which>& info) {
                           return std::string(to_string(info.param));
                         });

}  // namespace
}  // namespace progtest
