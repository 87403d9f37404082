#include "conversion/io/platform_io.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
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
// The give-back sets a regular file's offset to where reading began and the bytes taken, after a
// look that the offset is still where the reads left it; anything but a regular file is left as
// it is. The file here holds "0123456789"; the program starts at offset 2, reads 5 bytes and
// takes 3 of them.
TEST(SystemCalls, GiveBackSetsTheOffsetAfterWhatWasTakenOrTellsItMoved) {
  struct Case {
    const char* what;
    conv::FileKind kind;
    std::vector<Fault> faults;
    std::int64_t moved_to;  // where someone else puts the offset meanwhile; -1: nobody
    std::size_t taken;
    int result;
    std::int64_t offset;
  };
  const Case cases[] = {
      {"a file", conv::FileKind::regular, {}, -1, 3, 0, 5},
      {"a file, all taken", conv::FileKind::regular, {}, -1, 5, 0, 7},
      {"a pipe", conv::FileKind::pipe, {}, -1, 3, 0, 7},
      {"a device", conv::FileKind::other, {}, -1, 3, 0, 7},
      {"the offset moved", conv::FileKind::regular, {}, 9, 3, conv::offset_moved, 9},
      {"the offset moved back", conv::FileKind::regular, {}, 2, 5, conv::offset_moved, 2},
      {"no start", conv::FileKind::regular, {{Call::lseek, EBADF}}, -1, 3, EBADF, 7},
      {"fstat fails", conv::FileKind::regular, {{Call::fstat, EIO}}, -1, 3, EIO, 7},
      {"the look fails", conv::FileKind::regular, {{Call::lseek, EBADF, 2}}, -1, 3, EBADF, 7},
      {"the move fails", conv::FileKind::regular, {{Call::lseek, EINVAL, 3}}, -1, 3, EINVAL, 7},
  };
  for (const Case& c : cases) {
    fake::Console console;
    console.input = "0123456789";
    console.input_kind = c.kind;
    console.offset = 2;
    console.piece_size = 5;
    console.faults = c.faults;
    const fake::Use use(console);
    const conv::RawResult start = calls.read_start(0);
    char buffer[8];
    ASSERT_EQ(calls.read(0, buffer, sizeof buffer).bytes, 5u);
    if (c.moved_to >= 0) console.offset = c.moved_to;
    EXPECT_EQ(calls.give_back(0, start, 5, c.taken), c.result) << c.what;
    EXPECT_EQ(console.offset, c.offset) << c.what;
  }
}

// The pipe size is asked of a pipe only, and a refusal changes nothing.
TEST(SystemCalls, BlockOutputAsksAPipeForItsSize) {
  struct Case {
    const char* what;
    conv::FileKind kind;
    std::vector<Fault> faults;
    std::size_t pipe_sizes;
  };
  const Case cases[] = {
      {"a file", conv::FileKind::regular, {}, 0},
      {"a pipe", conv::FileKind::pipe, {}, 1},
      {"a pipe that keeps its size", conv::FileKind::pipe, {{Call::set_pipe_size, EPERM}}, 1},
      {"fstat fails", conv::FileKind::pipe, {{Call::fstat, EBADF}}, 0},
  };
  for (const Case& c : cases) {
    fake::Console console;
    console.output_kind = c.kind;
    console.faults = c.faults;
    const fake::Use use(console);
    calls.prepare_block_output(1);
    EXPECT_EQ(console.uses_of(Call::set_pipe_size), c.pipe_sizes) << c.what;
  }
}

// A message into a broken pipe fails with EPIPE and the program goes on: the signal the write
// raised is held back and taken, and let through only when nothing is pending. Ignored, there
// is nothing to take; held already, it is not this write's to take.
TEST(SystemCalls, AMessageIntoABrokenPipeDoesNotEndTheProgram) {
  struct Case {
    const char* what;
    bool ignored;
    bool held_before;
    std::vector<Fault> faults;
    bool held_after;
  };
  const Case cases[] = {
      {"at its default", false, false, {{Call::write, EPIPE}}, false},
      {"ignored", true, false, {{Call::write, EPIPE}}, false},
      {"held already", false, true, {{Call::write, EPIPE}}, true},
      {"the take interrupted",
       false,
       false,
       {{Call::write, EPIPE}, {Call::take_pipe_signal, EINTR}},
       false},
      {"the take fails",
       false,
       false,
       {{Call::write, EPIPE}, {Call::take_pipe_signal, EINVAL}},
       true},
      {"no hold, no message", false, false, {{Call::hold_pipe_signal, EINVAL}}, false},
  };
  for (const Case& c : cases) {
    fake::Console console;
    console.sigpipe_ignored = c.ignored;
    console.pipe_signal_held = c.held_before;
    console.faults = c.faults;
    const fake::Use use(console);
    const bool failing = c.faults.front().call == Call::write;
    const int result = calls.write_message(2, "m\n", 2);
    EXPECT_EQ(result, failing ? EPIPE : c.faults.front().error) << c.what;
    EXPECT_FALSE(console.ended_by_sigpipe) << c.what;
    EXPECT_EQ(console.pipe_signal_held, c.held_after) << c.what;
    EXPECT_EQ(console.pipe_signal_pending, c.held_after && !c.ignored && failing) << c.what;
  }
}
#endif

}  // namespace
