// Files' offsets in 64 bits on 32-bit systems as well, so that an input beyond 2 GiB can be given
// back to. Set before any system header; off_t appears in no interface of this file.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "conversion/io/raw_calls.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace conv {
namespace {

// Reads errno, so it has to run straight after the call that failed, before another library call
// can overwrite the code.
RawResult failed() {
  return {0, errno};
}

// The call under test is made while the argument is evaluated, so errno is read only after it has
// finished. On success errno is ignored, since it may still hold an older code.
int error_of(bool succeeded) {
  return succeeded ? 0 : errno;
}

#ifdef _WIN32

// The C runtime moves at most INT_MAX bytes a call; the loop's buffers are far smaller.
RawResult read_call(int descriptor, char* buffer, std::size_t capacity) {
  const int got = _read(descriptor, buffer, static_cast<unsigned>(capacity));
  // A count of 0 passes through as value 0 with error 0, which SystemCalls::read hands on as the
  // end of input.
  return got < 0 ? failed() : RawResult{got, 0};
}

RawResult write_call(int descriptor, const char* data, std::size_t size) {
  const int put = _write(descriptor, data, static_cast<unsigned>(size));
  return put < 0 ? failed() : RawResult{put, 0};
}

int close_call(int descriptor) {
  return error_of(_close(descriptor) == 0);
}

// The answer is an error code, not a truth value: 0 means a terminal, and SystemCalls::is_terminal
// compares with 0.
int isatty_call(int descriptor) {
  return _isatty(descriptor) != 0 ? 0 : ENOTTY;
}

int fstat_call(int descriptor, FileFacts& facts) {
  struct _stat64 status {};
  if (_fstat64(descriptor, &status) != 0) return errno;
  const auto type = status.st_mode & _S_IFMT;
  facts = {type == _S_IFREG   ? FileKind::regular
           : type == _S_IFIFO ? FileKind::pipe
                              : FileKind::other,
           static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return 0;
}

RawResult lseek_call(int descriptor, std::int64_t offset, SeekFrom from) {
  const __int64 moved =
      _lseeki64(descriptor, offset, from == SeekFrom::start ? SEEK_SET : SEEK_CUR);
  return moved < 0 ? failed() : RawResult{moved, 0};
}

// With no wait to offer, wait_until_ready answers false, and the read or write loop returns its
// original error instead of spinning.
int poll_call(int, bool) {
  return ENOSYS;
}

int set_pipe_size_call(int, int) {
  return ENOSYS;
}

int hold_pipe_signal_call(bool& was_held) {
  was_held = false;
  return ENOSYS;
}

int take_pipe_signal_call() {
  return ENOSYS;
}

int release_pipe_signal_call() {
  return ENOSYS;
}

#else

RawResult read_call(int descriptor, char* buffer, std::size_t capacity) {
  const ssize_t got = ::read(descriptor, buffer, capacity);
  return got < 0 ? failed() : RawResult{got, 0};
}

RawResult write_call(int descriptor, const char* data, std::size_t size) {
  const ssize_t put = ::write(descriptor, data, size);
  return put < 0 ? failed() : RawResult{put, 0};
}

int close_call(int descriptor) {
  return error_of(::close(descriptor) == 0);
}

int isatty_call(int descriptor) {
  return error_of(::isatty(descriptor) != 0);
}

// Facts are filled in only on success; after an error the caller's structure is unchanged.
int fstat_call(int descriptor, FileFacts& facts) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return errno;
  facts = {S_ISREG(status.st_mode)    ? FileKind::regular
           : S_ISFIFO(status.st_mode) ? FileKind::pipe
           : S_ISSOCK(status.st_mode) ? FileKind::socket
                                      : FileKind::other,
           static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return 0;
}

RawResult lseek_call(int descriptor, std::int64_t offset, SeekFrom from) {
  const off_t moved = ::lseek(descriptor, static_cast<off_t>(offset),
                              from == SeekFrom::start ? SEEK_SET : SEEK_CUR);
  // Offset 0 is a valid answer, so only a negative result counts as failure. A pipe fails here
  // with ESPIPE, which read_start keeps for give_back.
  return moved < 0 ? failed() : RawResult{moved, 0};
}

int poll_call(int descriptor, bool for_output) {
  pollfd entry{descriptor, static_cast<short>(for_output ? POLLOUT : POLLIN), 0};
  // The timeout of -1 waits without limit. A hang-up or error on the descriptor also ends the
  // wait, and revents is not looked at: the repeated read or write reports what happened.
  return error_of(::poll(&entry, 1, -1) >= 0);
}

int set_pipe_size_call([[maybe_unused]] int descriptor, [[maybe_unused]] int bytes) {
#ifdef F_SETPIPE_SZ
  // On success the result is the capacity actually set, which can exceed the request, so any
  // non-negative value will do.
  return error_of(::fcntl(descriptor, F_SETPIPE_SZ, bytes) >= 0);
#else
  return ENOSYS;
#endif
}

// The set holds SIGPIPE alone, so that holding, taking and releasing leave other signals as they
// were.
sigset_t pipe_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

int hold_pipe_signal_call(bool& was_held) {
  const sigset_t set = pipe_signal();
  sigset_t before;
  if (::sigprocmask(SIG_BLOCK, &set, &before) != 0) return errno;
  // The mask from before the call tells whether SIGPIPE was already blocked; write_message
  // releases the signal only if it was not.
  was_held = sigismember(&before, SIGPIPE) == 1;
  return 0;
}

int take_pipe_signal_call() {
  const sigset_t set = pipe_signal();
  const timespec no_wait{0, 0};
  // Success returns the signal's number, hence the test for non-negative. With a zero timeout the
  // call does not wait: if no SIGPIPE is pending it fails with EAGAIN, which write_message accepts
  // as nothing to take.
  return error_of(::sigtimedwait(&set, nullptr, &no_wait) >= 0);
}

int release_pipe_signal_call() {
  const sigset_t set = pipe_signal();
  return error_of(::sigprocmask(SIG_UNBLOCK, &set, nullptr) == 0);
}

#endif

// malloc, not operator new (nothrow): libstdc++'s nothrow form calls the throwing one and catches
// its std::bad_alloc, and where even the exception cannot be had (its emergency pool is allocated
// at start-up, and under a tight limit may not be) that ends the program by std::terminate.
void* allocate_call(std::size_t bytes) {
  // Failure comes back as nullptr, which StreamBuffers tests before constructing its buffers in
  // the block.
  return std::malloc(bytes);
}

void free_call(void* memory) {
  std::free(memory);
}

// Both platform branches define the same function names, so one table serves either. Being
// constexpr, it is ready before any dynamic initialization runs.
constexpr RawCalls platform_calls{
    .read = read_call,
    .write = write_call,
    .close = close_call,
    .isatty = isatty_call,
    .fstat = fstat_call,
    .lseek = lseek_call,
    .poll = poll_call,
    .set_pipe_size = set_pipe_size_call,
    .hold_pipe_signal = hold_pipe_signal_call,
    .take_pipe_signal = take_pipe_signal_call,
    .release_pipe_signal = release_pipe_signal_call,
    .allocate = allocate_call,
    .free = free_call,
};

}  // namespace

// The table has static storage duration, so the reference SystemCalls keeps stays valid for the
// whole run.
const RawCalls& platform_raw_calls() {
  return platform_calls;
}

}  // namespace conv
