// Failures of the standard streams: output that cannot be written and input that cannot be read
// end in one message and exit status 1. Output that is gone ends the program at once, however
// much input is still coming.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "child.hpp"
#include "expectations.hpp"
#include "known_answers.hpp"
#include "passes.hpp"
#include "temp_dir.hpp"

namespace progtest {
namespace {

class StreamErrors : public testing::TestWithParam<Which> {};

// Input that never ends, as from `yes 5`: a thread writes "5\n" into a pipe until no one is left
// to read it. The pipe's read end is the child's standard input.
class EndlessInput {
 public:
  EndlessInput() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    read_end_ = ends[0];
    writer_ = std::thread([write_end = ends[1]] {
      std::string block;
      for (int i = 0; i < 4096; ++i) block += "5\n";
      // The test runner ignores SIGPIPE: once every read end is closed, the write fails.
      while (::write(write_end, block.data(), block.size()) > 0) {
      }
      ::close(write_end);
    });
  }
  ~EndlessInput() {
    ::close(read_end_);
    writer_.join();
  }
  EndlessInput(const EndlessInput&) = delete;
  EndlessInput& operator=(const EndlessInput&) = delete;

  Stream stream() const { return Stream::shared(read_end_); }

 private:
  int read_end_ = -1;
  std::thread writer_;
};

// A program that goes on after its output is gone never ends on endless input; one that stops
// ends at once. Under an emulator, starting it alone can take longer than that.
Duration dead_output_limit() {
  const char* emulator = std::getenv("PROGRAM_EMULATOR");
  return emulator != nullptr && *emulator != '\0' ? step_timeout : Duration{1000};
}

bool windows_program() {
  return line_end == "\r\n";
}

// Runs the program on endless input with output into /dev/full or into a pipe that is closed
// after its first 100 bytes, and checks that it ended within the limit.
ExitStatus run_into_dead_output(const Program& tested, bool full_device, bool ignore_sigpipe,
                                std::string& error) {
  const auto start = std::chrono::steady_clock::now();
  const EndlessInput input;
  Child child(tested,
              {.input = input.stream(),
               .output = full_device ? Stream::file("/dev/full") : Stream::pipe(),
               .ignore_sigpipe = ignore_sigpipe},
              dead_output_limit());
  if (!full_device) {
    const std::string answer = answer_line(answer_text(known_answer("5"), tested.which));
    std::string expected;
    while (expected.size() < 100) expected += tested.prompt + answer;
    EXPECT_EQ(child.await_output(100).substr(0, 100), expected.substr(0, 100));
    child.close_output();
  }
  const ExitStatus status = child.finish();
  EXPECT_LT(std::chrono::steady_clock::now() - start, dead_output_limit());
  error = child.error();
  return status;
}

TEST_P(StreamErrors, FullDeviceEndsEndlessInputAtOnce) {
  const Program& tested = program(GetParam());
  std::string error;
  EXPECT_EQ(run_into_dead_output(tested, true, false, error), ExitStatus::exited(1));
  EXPECT_EQ(error, message_line(tested, "write error: No space left on device"));
}

// With SIGPIPE ignored a write into a pipe with no reader fails with EPIPE instead. (Windows's C
// runtime has its own reason for it, EINVAL: there only the message's form is checked.)
TEST_P(StreamErrors, ClosedPipeEndsEndlessInputAtOnceWithSigpipeIgnored) {
  const Program& tested = program(GetParam());
  std::string error;
  EXPECT_EQ(run_into_dead_output(tested, false, true, error), ExitStatus::exited(1));
  if (!windows_program()) {
    EXPECT_EQ(error, message_line(tested, "write error: Broken pipe"));
    return;
  }
  const std::string lead = tested.name + ": write error: ";
  EXPECT_TRUE(error.starts_with(lead) && error.ends_with(line_end)) << error;
  EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
}

// At its default, SIGPIPE ends the program as it ends every filter, with no message.
TEST_P(StreamErrors, ClosedPipeEndsEndlessInputBySigpipe) {
  if (windows_program()) GTEST_SKIP() << "Windows has no SIGPIPE";
  const Program& tested = program(GetParam());
  std::string error;
  EXPECT_EQ(run_into_dead_output(tested, false, false, error),
            (ExitStatus{ExitStatus::Kind::signalled, SIGPIPE}));
  EXPECT_EQ(error, "");
}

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

// Output far beyond any buffer fails while the loop still runs: one message at the end.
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
  EXPECT_EQ(child.output(), tested.prompt + std::string(line_end));
  const std::string lead = tested.name + ": read error: ";
  EXPECT_EQ(child.error().substr(0, lead.size()), lead);
  EXPECT_GT(child.error().size(), lead.size() + line_end.size()) << "the reason is missing";
  EXPECT_TRUE(child.error().ends_with(line_end)) << child.error();
  EXPECT_EQ(child.error().find('\n'), child.error().size() - 1) << "one line";
}

// A message that cannot be written changes nothing else: not the output, not the exit status, not
// what is left of the input for the next program. A broken pipe on standard error does not end
// the program, whatever SIGPIPE's setting (standard output's SIGPIPE stays at its default, as
// ClosedPipeEndsEndlessInputBySigpipe shows).
TEST_P(StreamErrors, AMessageThatCannotBeWrittenChangesNothingElse) {
  const Program& tested = program(GetParam());
  struct Case {
    const char* what;
    Stream error;
    bool ignore_sigpipe;
  };
  const Case cases[] = {
      {"standard error closed", Stream::closed(), false},
      {"standard error into /dev/full", Stream::file("/dev/full"), false},
      {"a broken pipe, SIGPIPE at its default", Stream::broken_pipe(), false},
      {"a broken pipe, SIGPIPE ignored", Stream::broken_pipe(), true},
  };
  const std::string input = "1 x 2 0\nREST\n";
  const Pass passes[] = {number("1"), skipped("x"), number("2"), number("0")};
  const Transcript expected = transcript_of(tested, passes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    write_file(dir.path("input"), input);
    const int fd = ::open(dir.path("input").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    Child child(
        tested,
        {.input = Stream::shared(fd), .error = c.error, .ignore_sigpipe = c.ignore_sigpipe});
    EXPECT_EQ(child.finish(), ExitStatus::exited(1));
    EXPECT_EQ(child.output(), expected.output());
    // Windows leaves the offset where reading left it.
    const off_t after_zero = windows_program() ? static_cast<off_t>(input.size()) : 7;
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), after_zero);
    ::close(fd);
  }
}

// Under a small limit of address space the buffers cannot be had: the program says so and ends
// with status 1, rather than aborting. Where exactly the limit lies depends on the build, so the
// limits are walked: below some the program cannot even be loaded, above others it runs; in
// between it must tell, and at no limit may it end otherwise (by the abort that an uncaught
// std::bad_alloc gives, say). Sanitizers and emulators need far more room than a program: there
// the walk says nothing.
TEST_P(StreamErrors, NoMemoryIsToldAndEndsWithStatus1) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtime needs more than the limits walked";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the sanitizers' runtime needs more than the limits walked";
#endif
#endif
  const char* emulator = std::getenv("PROGRAM_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') GTEST_SKIP() << "an emulator needs more room";
  const Program& tested = program(GetParam());
  const Pass passes[] = {number("1"), number("0")};
  const Transcript full_run = transcript_of(tested, passes);
  std::size_t told = 0;
  for (std::size_t kib = 1000; kib <= 16000; kib += 125) {
    SCOPED_TRACE(std::to_string(kib) + " KiB");
    // A program linked statically may not even be started (exec itself fails for want of room).
    std::optional<Child> started;
    try {
      started.emplace(tested, progtest::Setup{.address_space_kib = kib});
    } catch (const std::runtime_error&) {
      continue;
    }
    Child& child = *started;
    child.send("1 0\n");
    const ExitStatus status = child.finish();
    // Not loaded: the loader gave up (127), or the kernel could not finish the exec and ended the
    // process before it ran (SIGSEGV or SIGKILL, with nothing written).
    const bool killed_at_exec = status.kind == ExitStatus::Kind::signalled &&
                                (status.value == SIGSEGV || status.value == SIGKILL) &&
                                child.output().empty() && child.error().empty();
    if (status == ExitStatus::exited(127) || killed_at_exec) continue;
    if (status == ExitStatus::exited(1)) {
      EXPECT_EQ(child.output(), "");
      EXPECT_EQ(child.error(), message_line(tested, "out of memory"));
      ++told;
      continue;
    }
    EXPECT_EQ(status, full_run.status());
    EXPECT_EQ(child.output(), full_run.output());
  }
  EXPECT_GT(told, 0u) << "no limit where the program was loaded but had no memory";
}

INSTANTIATE_TEST_SUITE_P(Each, StreamErrors, both_programs(), program_name);

}  // namespace
}  // namespace progtest
