#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "program.hpp"

namespace progtest {

using Duration = std::chrono::milliseconds;

// Long enough for a loaded CI machine, short enough that a hung program fails its test quickly.
inline constexpr Duration step_timeout{5000};

// How a child process ended.
struct ExitStatus {
  enum class Kind { exited, signalled, timed_out };
  Kind kind;
  int value;  // the exit code, or the signal number

  static ExitStatus exited(int code) { return {Kind::exited, code}; }
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

// Where one standard stream of the child is connected.
struct Stream {
  enum class Kind {
    pipe,             // a pipe to or from the test
    path,             // a file (or device, or directory) opened by path
    terminal,         // the pseudo-terminal the child runs in (standard input and output only)
    standard_output,  // wherever standard output goes (standard error only)
    descriptor,       // a descriptor of the test's own, shared with the child (its offset too)
    closed,           // no stream at all: the descriptor is closed in the child
    broken_pipe,      // a pipe whose reading end is closed before the child starts
  };
  Kind kind = Kind::pipe;
  std::string path;
  int descriptor = -1;

  static Stream pipe() { return {Kind::pipe, {}}; }
  static Stream file(std::string path) { return {Kind::path, std::move(path)}; }
  static Stream terminal() { return {Kind::terminal, {}}; }
  static Stream same_as_stdout() { return {Kind::standard_output, {}}; }
  static Stream shared(int descriptor) { return {Kind::descriptor, {}, descriptor}; }
  static Stream closed() { return {Kind::closed, {}}; }
  static Stream broken_pipe() { return {Kind::broken_pipe, {}}; }
};

struct Setup {
  Stream input = Stream::pipe();
  Stream output = Stream::pipe();
  Stream error = Stream::pipe();
  std::vector<std::string> args = {};
  // The child starts with SIGPIPE ignored, as some supervisors and runtimes leave it, instead of
  // at its default.
  bool ignore_sigpipe = false;
  // The most address space the child may have, in KiB (setrlimit RLIMIT_AS); 0 for no limit.
  std::size_t address_space_kib = 0;
};

// A running program with its pipes or pseudo-terminal. Every wait is bounded by the timeout;
// when one runs out the child is killed, and finish() reports the timeout. The destructor kills
// a child that is still running, so a failing test leaves no process behind.
//
// On a terminal, the test reads what the terminal shows (standard output, and standard error when
// it goes to standard output) through output(). The terminal sends bytes as the child wrote them
// ("\n" stays "\n") and does not echo the input; lines reach the child when their line end is
// sent, and "\x04" at the start of a line is the end of input.
class Child {
 public:
  Child(const Program& program, const Setup& setup, Duration timeout = step_timeout);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Writes bytes to the child's standard input (a pipe or the terminal), reading its output
  // meanwhile. Bytes the child no longer reads (it has ended) are dropped.
  void send(std::string_view bytes);
  // Ends the input (after what was sent) when it is a pipe.
  void close_input();
  // Stops reading the output pipe and closes it, as a reader that has had enough does; the
  // child's writes then fail (or SIGPIPE ends it). Standard error is still read.
  void close_output();

  // Reads until output() (or error()) holds at least `total` bytes, or until it ends.
  const std::string& await_output(std::size_t total);
  const std::string& await_error(std::size_t total);

  // Reads for the given time; true when nothing at all arrived.
  bool quiet_for(Duration duration);

  // Ends the input, reads every output to its end and waits for the child to exit.
  ExitStatus finish();

  const std::string& output() const { return output_; }
  const std::string& error() const { return error_; }

 private:
  using Deadline = std::chrono::steady_clock::time_point;

  void start(const Program& program, const Setup& setup);
  int input_fd() const;
  // Moves bytes both ways until done() holds (true) or the deadline passes or nothing more can
  // move (false).
  bool pump(Deadline deadline, const std::function<bool()>& done);
  void write_some(int fd);
  bool read_some(int fd, std::string& into);
  void wait_for_exit(Deadline deadline);
  void kill_now(ExitStatus why);
  Deadline deadline() const { return std::chrono::steady_clock::now() + timeout_; }

  Duration timeout_;
  pid_t pid_ = -1;
  bool reaped_ = false;
  ExitStatus status_{ExitStatus::Kind::timed_out, 0};

  bool input_is_terminal_ = false;
  bool input_is_pipe_ = false;
  int terminal_ = -1;  // the pseudo-terminal's master side
  int input_ = -1;     // write end of the input pipe
  int output_fd_ = -1;
  int error_fd_ = -1;
  bool close_input_when_sent_ = false;

  std::string pending_input_;
  std::string output_;
  std::string error_;
};

}  // namespace progtest
