// Every raw call the programs make, failed at its first use, its second and a late one, with each
// error it can give, through the real loop in its terminal mode and its block mode.
//
// Where the rules say retry (EINTR), wait (EAGAIN) or go on (isatty, fstat of the output, the
// pipe size, the signal mask, a message), the output is as without the fault. Everywhere else the
// loop ends without a crash or a hang (the fake console stops a call made without end), the
// failure is reported once as `NAME: what: REASON` with status 1, nothing is read after a failed
// write, and after a failed read every number read before it is answered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_loop.hpp"
#include "tests/fake_console.hpp"

namespace {

using fake::Call;
using fake::Fault;

// Numbers across reads of three bytes, two skipped texts, and a zero with more after it (a
// regular file: the give-back).
constexpr std::string_view walk_input = "1 x 2.5\n3 y\n4 5 6 7 8 9\n0 REST\n";

// The console of a run: standard output a terminal or a pipe, standard error a pipe of its own.
// Every run meets an EAGAIN on its first read and its first output write (so that it waits, and
// poll is used); the runs that walk sigtimedwait also meet a broken pipe at their first message
// (so that the signal is taken back). The walk's fault comes before these and wins where it
// falls on the same use.
fake::Console walk_console(bool terminal, std::string_view input, std::vector<Fault> faults,
                           bool broken_message) {
  fake::Console console;
  console.input = input;
  console.piece_size = 3;
  console.terminal = terminal;
  console.output_kind = conv::FileKind::pipe;
  console.error_elsewhere = true;
  console.error_kind = conv::FileKind::pipe;
  console.faults = std::move(faults);
  console.faults.push_back({Call::read, EAGAIN});
  console.faults.push_back({Call::write, EAGAIN, 1, 1, 1});
  if (broken_message) console.faults.push_back({Call::write, EPIPE, 1, 1, 2});
  return console;
}

int run(fake::Console& console) {
  const fake::Use use(console);
  return conv::run_conversion_loop(
      "twice", "[TWICE]:", conv::x87::PlainConverter{[](float x) { return 2 * x; }},
      fake::system_calls);
}

struct Lines {
  std::vector<std::string> messages;  // not a number
  std::vector<std::string> reports;   // read, write and seek errors, out of memory
};

Lines lines_of(const std::string& error) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = error.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = error.substr(start, end - start);
    (line.starts_with("twice: not a number: ") ? lines.messages : lines.reports).push_back(line);
  }
  return lines;
}

// What a fault of a call comes to, by the rules.
enum class Outcome { as_without, read_error, write_error, message_lost, seek_error, no_memory };

Outcome outcome_of(Call call, int error, int descriptor) {
  const bool transient = error == EINTR || error == EAGAIN;
  switch (call) {
    case Call::read:
      return transient ? Outcome::as_without : Outcome::read_error;
    case Call::write:
    case Call::poll:
      if (transient) return Outcome::as_without;
      return descriptor == 0   ? Outcome::read_error
             : descriptor == 1 ? Outcome::write_error
                               : Outcome::message_lost;
    case Call::close:
      return transient ? Outcome::as_without : Outcome::write_error;
    case Call::fstat:
      return descriptor == 0 ? Outcome::seek_error : Outcome::as_without;
    case Call::lseek:
      return Outcome::seek_error;
    case Call::hold_pipe_signal:
      return Outcome::message_lost;
    case Call::isatty:
    case Call::set_pipe_size:
    case Call::take_pipe_signal:
    case Call::release_pipe_signal:
      return Outcome::as_without;
    case Call::allocate:
      return Outcome::no_memory;
  }
  return Outcome::as_without;
}

struct CallErrors {
  Call call;
  const char* name;
  std::vector<int> errors;
};

// Each call with the errors it can give here, and a write that moves nothing. (sigtimedwait's
// EAGAIN is its answer when no signal is pending, which the fake gives by itself.)
const CallErrors walk[] = {
    {Call::read, "read", {EINTR, EAGAIN, EIO, EBADF}},
    {Call::write, "write", {EINTR, EAGAIN, EIO, ENOSPC, EPIPE, EBADF, 0}},  // 0: moves nothing
    {Call::close, "close", {EINTR, EIO, ENOSPC, EBADF}},
    {Call::isatty, "isatty", {ENOTTY, EBADF}},
    {Call::fstat, "fstat", {EIO, EBADF}},
    {Call::lseek, "lseek", {EBADF, EINVAL}},
    {Call::poll, "poll", {EINTR, EBADF}},
    {Call::set_pipe_size, "fcntl F_SETPIPE_SZ", {EBUSY, EPERM}},
    {Call::hold_pipe_signal, "sigprocmask block", {EINVAL}},
    {Call::take_pipe_signal, "sigtimedwait", {EINTR, EINVAL}},
    {Call::release_pipe_signal, "sigprocmask unblock", {EINVAL}},
    {Call::allocate, "allocate", {ENOMEM}},
};

std::string report(std::string_view what, int error) {
  return "twice: " + std::string(what) + ": " + std::strerror(error);
}

TEST(FaultWalk, EveryCallFailingAtFirstSecondAndLateUse) {
  std::size_t cases = 0;
  std::set<Call> walked;
  for (const bool terminal : {true, false}) {
    for (const CallErrors& entry : walk) {
      const bool broken_message = entry.call == Call::take_pipe_signal;
      fake::Console clean = walk_console(terminal, walk_input, {}, broken_message);
      const int clean_status = run(clean);
      ASSERT_EQ(clean_status, 1);
      const Lines clean_lines = lines_of(clean.written_to(2));
      ASSERT_EQ(clean_lines.messages.size(), broken_message ? 1u : 2u);
      ASSERT_TRUE(clean_lines.reports.empty());
      const std::size_t uses = clean.uses_of(entry.call);
      std::vector<std::size_t> at = {1, 2, uses};
      at.erase(
          std::remove_if(at.begin(), at.end(), [&](std::size_t n) { return n == 0 || n > uses; }),
          at.end());
      at.erase(std::unique(at.begin(), at.end()), at.end());
      if (!at.empty()) walked.insert(entry.call);
      for (const std::size_t use : at) {
        for (const int error : entry.errors) {
          ++cases;
          fake::Console console =
              walk_console(terminal, walk_input, {{entry.call, error, use}}, broken_message);
          const int status = run(console);
          SCOPED_TRACE(std::string(entry.name) + " use " + std::to_string(use) + " fails with " +
                       (error == 0 ? "nothing moved" : std::strerror(error)) +
                       (terminal ? ", terminal" : ", block output"));
          const auto met = std::find_if(console.faults_met.begin(), console.faults_met.end(),
                                        [](const auto& m) { return m.fault == 0; });
          ASSERT_NE(met, console.faults_met.end()) << "the fault never struck";
          const int descriptor = met->descriptor;
          const Outcome outcome = outcome_of(entry.call, error, descriptor);
          const Lines lines = lines_of(console.written_to(2));
          // poll fails for the call that waited on it: that call's own EAGAIN is reported; a
          // write that moves nothing is a full device.
          const int reason = entry.call == Call::poll ? EAGAIN : error == 0 ? ENOSPC : error;
          EXPECT_EQ(console.held_memory, 0u);
          EXPECT_EQ(console.reads_after_failed_write, 0u);
          EXPECT_EQ(console.ended_by_sigpipe,
                    entry.call == Call::write && descriptor == 1 && error == EPIPE)
              << "SIGPIPE on standard output only, as at its default";
          switch (outcome) {
            case Outcome::as_without:
              EXPECT_EQ(status, clean_status);
              EXPECT_EQ(console.written_to(1), clean.written_to(1));
              EXPECT_EQ(console.written_to(2), clean.written_to(2));
              break;
            case Outcome::message_lost:
              EXPECT_EQ(status, clean_status);
              EXPECT_EQ(console.written_to(1), clean.written_to(1));
              EXPECT_EQ(lines.messages.size(), clean_lines.messages.size() - 1);
              EXPECT_TRUE(lines.reports.empty());
              break;
            case Outcome::read_error: {
              // The loop ends as if the input ended where the failed read began.
              const std::string_view read = walk_input.substr(0, console.delivered());
              fake::Console shorter = walk_console(terminal, read, {}, broken_message);
              run(shorter);
              EXPECT_EQ(status, 1);
              EXPECT_EQ(console.written_to(1), shorter.written_to(1));
              EXPECT_EQ(lines.reports, std::vector<std::string>{report("read error", reason)});
              break;
            }
            case Outcome::write_error:
              EXPECT_EQ(status, 1);
              EXPECT_TRUE(clean.written_to(1).starts_with(console.written_to(1)));
              EXPECT_EQ(lines.reports, std::vector<std::string>{report("write error", reason)});
              break;
            case Outcome::seek_error:
              EXPECT_EQ(status, 1);
              EXPECT_EQ(console.written_to(1), clean.written_to(1));
              EXPECT_EQ(lines.reports, std::vector<std::string>{report("seek error", reason)});
              break;
            case Outcome::no_memory:
              EXPECT_EQ(status, 1);
              EXPECT_EQ(console.writes, (fake::Writes{{2, "twice: out of memory\n"}}));
              EXPECT_TRUE(console.reads.empty());
              break;
          }
        }
      }
    }
  }
#ifdef _WIN32
  // Windows gives nothing back, asks no pipe size and has no SIGPIPE: the loop there makes no
  // fstat, lseek, fcntl or signal calls.
  EXPECT_EQ(walked, (std::set<Call>{Call::read, Call::write, Call::close, Call::isatty, Call::poll,
                                    Call::allocate}));
#else
  EXPECT_EQ(walked.size(), std::size(walk)) << "a call the runs never made";
#endif
  std::printf("fault walk: %zu cases\n", cases);
}

}  // namespace
