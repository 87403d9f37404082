/*
 * Runs a program as a child process with its standard streams on pipes, a terminal, files or other
 * descriptors, and talks to it under a time limit. Starting it connects the streams and waits
 * until the exec has succeeded or failed. After that, sending, awaiting output and finishing all
 * go through one poll loop, which writes pending input and collects both outputs together, so
 * neither side stalls on a full pipe. A descriptor of -1 means closed or unused, and once the
 * child is reaped its process id is not used again.
 */
#include "child.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace progtest {
namespace {

// Bytes moved per system call: the size of a Linux pipe's buffer.
constexpr std::size_t chunk_size = 65536;

// Reads errno, so it has to be called straight after the failing call, before another one can
// change it.
[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Resetting to -1 makes a second close harmless and takes the descriptor out of the poll loop.
void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe make_pipe() {
  int ends[2];
  // Close-on-exec keeps the parent's ends out of the program. If the child kept the write end of
  // its own input, it would not see the end of that input. The copies dup2 makes do not carry the
  // flag.
  if (::pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
  return {ends[0], ends[1]};
}

void make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) fail("fcntl");
}

// The terminal shows exactly the bytes the child writes, and the child reads whole lines.
termios terminal_modes() {
  termios modes{};
  modes.c_iflag = 0;  // no CR/NL mapping, no flow control: input bytes arrive as sent
  modes.c_oflag = 0;  // no output processing: ONLCR would turn "\n" into "\r\n"
  modes.c_cflag = CS8 | CREAD | CLOCAL;
  modes.c_lflag = ICANON;   // line at a time, with end-of-file; no echo, no signal characters
  modes.c_cc[VEOF] = 0x04;  // control-D
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  ::cfsetispeed(&modes, B38400);
  ::cfsetospeed(&modes, B38400);
  return modes;
}

// In the child between fork and exec: connect one standard stream. Only async-signal-safe calls.
bool connect(int target, const Stream& stream, int pipe_end, int open_flags) {
  switch (stream.kind) {
    case Stream::Kind::pipe:
    case Stream::Kind::broken_pipe:
      return ::dup2(pipe_end, target) == target;
    case Stream::Kind::closed:
      return ::close(target) == 0;
    case Stream::Kind::path: {
      const int fd = ::open(stream.path.c_str(), open_flags, 0644);
      if (fd < 0) return false;
      // open takes the lowest free number, which can be the target itself if that was closed;
      // closing it here would undo the connection.
      if (fd == target) return true;
      const bool ok = ::dup2(fd, target) == target;
      ::close(fd);
      return ok;
    }
    case Stream::Kind::terminal:
      return true;  // forkpty made the terminal every standard stream already
    case Stream::Kind::standard_output:
      // Copies whatever standard output is at this moment, so output has to be connected before
      // error, as start does.
      return ::dup2(STDOUT_FILENO, target) == target;
    case Stream::Kind::descriptor:
      return ::dup2(stream.descriptor, target) == target;
  }
  return false;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  switch (status.kind) {
    case ExitStatus::Kind::exited:
      return out << "exit status " << status.value;
    case ExitStatus::Kind::signalled:
      return out << "killed by signal " << status.value << " (" << ::strsignal(status.value) << ")";
    case ExitStatus::Kind::timed_out:
      return out << "timed out, killed";
  }
  return out;
}

Child::Child(const Program& program, const Setup& setup, Duration timeout) : timeout_(timeout) {
  start(program, setup);
}

Child::~Child() {
  // A child still running is killed and waited for, so that it leaves no process behind.
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  // With output on the terminal both members hold the same descriptor, which must be closed only
  // once.
  if (output_fd_ == terminal_) output_fd_ = -1;
  close_fd(input_);
  close_fd(output_fd_);
  close_fd(error_fd_);
  close_fd(terminal_);
}

void Child::start(const Program& program, const Setup& setup) {
  if (setup.input.kind == Stream::Kind::standard_output ||
      setup.output.kind == Stream::Kind::standard_output ||
      setup.error.kind == Stream::Kind::terminal) {
    throw std::invalid_argument("unsupported stream connection");
  }
  input_is_terminal_ = setup.input.kind == Stream::Kind::terminal;
  input_is_pipe_ = setup.input.kind == Stream::Kind::pipe;
  const bool on_terminal = input_is_terminal_ || setup.output.kind == Stream::Kind::terminal;

  // The argument list is built before the fork because allocating memory in the child is not
  // async-signal-safe. argv points into these strings, so they must not change afterwards.
  std::vector<std::string> words = program.command;
  words.insert(words.end(), setup.args.begin(), setup.args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  Pipe in, out, err;
  if (setup.input.kind == Stream::Kind::pipe) in = make_pipe();
  if (setup.output.kind == Stream::Kind::pipe) out = make_pipe();
  if (setup.error.kind == Stream::Kind::pipe) err = make_pipe();
  if (setup.output.kind == Stream::Kind::broken_pipe) {
    out = make_pipe();
    // With its only read end closed, the child's writes raise SIGPIPE, or fail with EPIPE when
    // that signal is ignored.
    close_fd(out.read);
  }
  if (setup.error.kind == Stream::Kind::broken_pipe) {
    err = make_pipe();
    close_fd(err.read);
  }
  // The child reports a failed exec through this pipe; a successful exec closes it.
  Pipe exec_report = make_pipe();

  // forkpty puts all three of the child's streams on the terminal; connect then replaces those
  // that belong elsewhere.
  if (on_terminal) {
    termios modes = terminal_modes();
    pid_ = ::forkpty(&terminal_, nullptr, &modes, nullptr);
  } else {
    pid_ = ::fork();
  }
  if (pid_ < 0) fail("fork");

  if (pid_ == 0) {
    // The test runner ignores SIGPIPE; the child must not, unless the test says so.
    struct sigaction sigpipe_action {};
    sigpipe_action.sa_handler = setup.ignore_sigpipe ? SIG_IGN : SIG_DFL;
    // The limit is given in KiB and set in bytes: 1024 becomes 1048576. Zero leaves the inherited
    // limit alone.
    const rlimit address_space{setup.address_space_kib * 1024, setup.address_space_kib * 1024};
    const bool ok = ::sigaction(SIGPIPE, &sigpipe_action, nullptr) == 0 &&
                    (setup.address_space_kib == 0 || ::setrlimit(RLIMIT_AS, &address_space) == 0) &&
                    connect(STDIN_FILENO, setup.input, in.read, O_RDONLY) &&
                    connect(STDOUT_FILENO, setup.output, out.write, O_WRONLY | O_CREAT | O_TRUNC) &&
                    connect(STDERR_FILENO, setup.error, err.write, O_WRONLY | O_CREAT | O_TRUNC);
    // A successful exec does not return, so the lines below run only when connecting or starting
    // failed.
    if (ok) ::execvp(argv[0], argv.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(exec_report.write, &error, sizeof error);
    ::_exit(127);
  }

  // The parent must drop its copies of the child's ends: while it held a write end, reading the
  // other end would not meet the end of data, and the exec report below would wait forever.
  close_fd(in.read);
  close_fd(out.write);
  close_fd(err.write);
  close_fd(exec_report.write);
  input_ = in.write;
  output_fd_ = setup.output.kind == Stream::Kind::terminal ? terminal_ : out.read;
  error_fd_ = err.read;

  int error = 0;
  ssize_t got;
  // Waits for the exec: no bytes mean that it succeeded and closed the pipe, while an int is the
  // errno of the failure.
  while ((got = ::read(exec_report.read, &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close_fd(exec_report.read);
  if (got > 0) {
    errno = error;
    fail("cannot start " + words.front());
  }

  // Only the parent's ends become nonblocking, so one stalled stream cannot hold up the others in
  // the poll loop.
  for (const int fd : {input_, output_fd_, error_fd_, terminal_}) {
    if (fd >= 0) make_nonblocking(fd);
  }
}

int Child::input_fd() const {
  return input_is_terminal_ ? terminal_ : input_;
}

// Returns once the system has taken the bytes, which does not mean that the child has read them.
// Output arriving meanwhile is collected, and input for a reaped child is ignored.
void Child::send(std::string_view bytes) {
  if (!input_is_terminal_ && !input_is_pipe_) throw std::logic_error("input is not a pipe");
  if (reaped_) return;
  pending_input_.append(bytes);
  if (!pump(deadline(), [this] { return pending_input_.empty(); })) {
    kill_now({ExitStatus::Kind::timed_out, 0});
  }
}

// Input still pending delays the close until write_some has sent it. On a terminal input_ is -1,
// so nothing closes and the end of input has to be sent as control-D.
void Child::close_input() {
  close_input_when_sent_ = true;
  if (pending_input_.empty()) close_fd(input_);
}

void Child::close_output() {
  if (output_fd_ >= 0 && output_fd_ == terminal_) throw std::logic_error("output is a terminal");
  close_fd(output_fd_);
}

// The total counts from the child's start: after 10 bytes, waiting for 5 more takes 15. If the
// output ends sooner, what came is returned and the child is not killed.
const std::string& Child::await_output(std::size_t total) {
  if (!pump(deadline(), [&] { return output_.size() >= total; }) && output_fd_ >= 0) {
    kill_now({ExitStatus::Kind::timed_out, 0});
  }
  return output_;
}

const std::string& Child::await_error(std::size_t total) {
  if (!pump(deadline(), [&] { return error_.size() >= total; }) && error_fd_ >= 0) {
    kill_now({ExitStatus::Kind::timed_out, 0});
  }
  return error_;
}

// Running out of time is the good outcome here, so pump's result is ignored and the byte counts
// decide.
bool Child::quiet_for(Duration duration) {
  const std::size_t before = output_.size() + error_.size();
  pump(std::chrono::steady_clock::now() + duration,
       [&] { return output_.size() + error_.size() != before; });
  return output_.size() + error_.size() == before;
}

// Both streams are drained before the wait, since a child blocked on a full pipe would not exit.
// One deadline covers both steps.
ExitStatus Child::finish() {
  close_input();
  const Deadline end = deadline();
  if (!pump(end, [this] { return output_fd_ < 0 && error_fd_ < 0; }) &&
      (output_fd_ >= 0 || error_fd_ >= 0)) {
    kill_now({ExitStatus::Kind::timed_out, 0});
  }
  wait_for_exit(end);
  return status_;
}

// Returns true once done() holds, and false when the time is up, the child was killed for a
// timeout or no descriptor is left to poll.
bool Child::pump(Deadline deadline, const std::function<bool()>& done) {
  while (!done()) {
    if (reaped_ && status_.kind == ExitStatus::Kind::timed_out) return false;
    pollfd fds[3];
    nfds_t count = 0;
    // Input is polled only while something is pending; an idle writable pipe would make every poll
    // return at once.
    const int in = pending_input_.empty() ? -1 : input_fd();
    // The terminal is polled once, for input and output together.
    const int out = output_fd_;
    if (out >= 0) fds[count++] = {out, static_cast<short>(POLLIN | (in == out ? POLLOUT : 0)), 0};
    if (in >= 0 && in != out) fds[count++] = {in, POLLOUT, 0};
    if (error_fd_ >= 0) fds[count++] = {error_fd_, POLLIN, 0};
    if (count == 0) return false;

    // Rounded up, so that a remaining fraction still gets a poll instead of counting as expired.
    const auto left = std::chrono::ceil<Duration>(deadline - std::chrono::steady_clock::now());
    if (left <= Duration::zero()) return false;
    const int ready = ::poll(fds, count, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) fail("poll");

    for (nfds_t i = 0; i < count; ++i) {
      const pollfd& entry = fds[i];
      if (entry.revents == 0) continue;
      if (entry.fd == in && (entry.revents & (POLLOUT | POLLERR))) write_some(in);
      if (entry.fd == out && (entry.revents & (POLLIN | POLLHUP | POLLERR))) {
        if (!read_some(out, output_)) {
          // The terminal stays open when its output ends, because terminal_ still owns it and the
          // destructor closes it.
          if (out != terminal_) close_fd(output_fd_);
          output_fd_ = -1;
        }
      } else if (entry.fd == error_fd_ && (entry.revents & (POLLIN | POLLHUP | POLLERR))) {
        if (!read_some(error_fd_, error_)) close_fd(error_fd_);
      }
    }
  }
  return true;
}

void Child::write_some(int fd) {
  // The system may take only part: whatever it accepts is erased below, and the rest waits for the
  // next round.
  const ssize_t written =
      ::write(fd, pending_input_.data(), std::min(pending_input_.size(), chunk_size));
  if (written < 0) {
    if (errno == EAGAIN || errno == EINTR) return;
    if (errno != EPIPE && errno != EIO) fail("write to child");
    // The child stopped reading (it ended): what it did not read is dropped, as at a terminal.
    pending_input_.clear();
  } else {
    pending_input_.erase(0, static_cast<std::size_t>(written));
  }
  if (pending_input_.empty() && close_input_when_sent_) close_fd(input_);
}

// False means the end of data only; a read that finds nothing yet returns true, so the stream
// stays open.
bool Child::read_some(int fd, std::string& into) {
  char buffer[chunk_size];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  if (got > 0) {
    into.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
  // End of data; on a terminal whose child side is closed, Linux reports EIO instead.
  if (got == 0 || errno == EIO) return false;
  fail("read from child");
}

void Child::wait_for_exit(Deadline deadline) {
  while (!reaped_) {
    int raw = 0;
    // waitpid has no time limit of its own, so it is asked without blocking, with a short sleep
    // between tries.
    const pid_t got = ::waitpid(pid_, &raw, WNOHANG);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fail("waitpid");
    if (got == pid_) {
      reaped_ = true;
      status_ = WIFEXITED(raw) ? ExitStatus::exited(WEXITSTATUS(raw))
                               : ExitStatus{ExitStatus::Kind::signalled, WTERMSIG(raw)};
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill_now({ExitStatus::Kind::timed_out, 0});
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void Child::kill_now(ExitStatus why) {
  // A reaped child's process id may already belong to another process, so no signal is sent.
  if (reaped_) return;
  ::kill(pid_, SIGKILL);
  int raw = 0;
  while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  // Keeps the caller's reason; the raw status would only show the SIGKILL sent here.
  status_ = why;
  pending_input_.clear();
}

}  // namespace progtest
