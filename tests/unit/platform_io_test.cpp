#include "conversion/io/platform_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/fake_console.hpp"

namespace {

using fake::Call;
using fake::every_use;
using fake::Fault;

const conv::SystemCalls& calls = fake::system_calls;

// What the raw calls answer, and what the write loop makes of it: interruptions and waits are
// not failures, a short write is continued where it stopped, and a write that moves nothing ends
// the loop as a full device rather than spinning.
TEST(SystemCalls, WriteAllGoesOnUntilAllIsWrittenOrAnErrorStopsIt) {
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    std::size_t write_size;
    int result;
    std::string written;
    std::size_t polls;
  };
  const std::string text = "0123456789";
  const Case cases[] = {
      {"plain", {}, 0, 0, text, 0},
      {"short writes", {}, 3, 0, text, 0},
      {"interrupted twice", {{Call::write, EINTR, 1, 2}}, 0, 0, text, 0},
      {"would block, then waits", {{Call::write, EAGAIN, 2}}, 4, 0, text, 1},
      {"the wait interrupted", {{Call::write, EAGAIN}, {Call::poll, EINTR}}, 0, 0, text, 1},
      {"the wait fails", {{Call::write, EAGAIN}, {Call::poll, EBADF}}, 0, EAGAIN, "", 1},
      {"moves nothing", {{Call::write, 0, 1, every_use}}, 0, ENOSPC, "", 0},
      {"moves nothing after a part", {{Call::write, 0, 2, every_use}}, 4, ENOSPC, "0123", 0},
      {"fails", {{Call::write, EPIPE, 2}}, 4, EPIPE, "0123", 0},
  };
  for (const Case& c : cases) {
    fake::Console console;
    console.faults = c.faults;
    console.write_size = c.write_size;
    const fake::Use use(console);
    EXPECT_EQ(calls.write_all(1, text.data(), text.size()), c.result) << c.what;
    EXPECT_EQ(console.written_to(1), c.written) << c.what;
    EXPECT_EQ(console.uses_of(Call::poll), c.polls) << c.what;
  }
}

TEST(SystemCalls, ReadRetriesInterruptionsAndWaitsWhenItWouldBlock) {
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    conv::IoResult result;
    std::size_t polls;
  };
  const Case cases[] = {
      {"plain", {}, {4, 0}, 0},
      {"interrupted", {{Call::read, EINTR, 1, 3}}, {4, 0}, 0},
      {"would block, then waits", {{Call::read, EAGAIN}}, {4, 0}, 1},
      {"the wait interrupted", {{Call::read, EAGAIN}, {Call::poll, EINTR}}, {4, 0}, 1},
      {"the wait fails", {{Call::read, EAGAIN}, {Call::poll, EBADF}}, {0, EAGAIN}, 1},
      {"fails", {{Call::read, EIO}}, {0, EIO}, 0},
  };
  for (const Case& c : cases) {
    fake::Console console;
    console.input = "1 2\n";
    console.faults = c.faults;
    const fake::Use use(console);
    char buffer[16];
    const conv::IoResult got = calls.read(0, buffer, sizeof buffer);
    EXPECT_EQ(got.bytes, c.result.bytes) << c.what;
    EXPECT_EQ(got.error, c.result.error) << c.what;
    EXPECT_EQ(console.uses_of(Call::poll), c.polls) << c.what;
  }
}

TEST(SystemCalls, CloseTakesAnInterruptionAsDoneAndIsTerminalAFailureAsNo) {
  fake::Console console;
  console.terminal = true;
  const fake::Use use(console);
  console.faults = {{Call::close, EINTR}};
  EXPECT_EQ(calls.close(1), 0);
  console.faults = {{Call::close, EIO, 2}};
  EXPECT_EQ(calls.close(1), EIO);
  EXPECT_TRUE(calls.is_terminal(1));
  console.faults = {{Call::isatty, EBADF, 2}};
  EXPECT_FALSE(calls.is_terminal(1));
}

#ifndef _WIN32
// Only a regular file is given back to; the pipe size is asked of a pipe only, and a refusal
// changes nothing.
TEST(SystemCalls, SeekBackAndBlockOutputAskOnlyWhatTheKindOfFileAllows) {
  struct Case {
    const char* what;
    conv::FileKind kind;
    std::vector<Fault> faults;
    int result;
    std::size_t given_back;
    std::size_t pipe_sizes;
  };
  const Case cases[] = {
      {"a file", conv::FileKind::regular, {}, 0, 3, 0},
      {"a pipe", conv::FileKind::pipe, {}, 0, 0, 1},
      {"a pipe that keeps its size", conv::FileKind::pipe, {{Call::set_pipe_size, EPERM}}, 0, 0, 1},
      {"a device", conv::FileKind::other, {}, 0, 0, 0},
      {"fstat fails", conv::FileKind::regular, {{Call::fstat, EIO, 1, 2}}, EIO, 0, 0},
      {"lseek fails", conv::FileKind::regular, {{Call::lseek, EINVAL}}, EINVAL, 0, 0},
  };
  for (const Case& c : cases) {
    fake::Console console;
    console.input = "12345";
    console.input_kind = c.kind;
    console.output_kind = c.kind;
    console.faults = c.faults;
    const fake::Use use(console);
    char buffer[8];
    ASSERT_EQ(calls.read(0, buffer, sizeof buffer).bytes, 5u);
    EXPECT_EQ(calls.seek_back(0, 3), c.result) << c.what;
    EXPECT_EQ(console.given_back(), c.given_back) << c.what;
    calls.prepare_block_output(1);
    EXPECT_EQ(console.uses_of(Call::set_pipe_size), c.pipe_sizes) << c.what;
  }
}
#endif

}  // namespace
