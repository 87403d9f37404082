// Files' offsets in 64 bits on 32-bit systems as well, so that an input beyond 2 GiB can be given
// back to. Set before any system header; off_t appears in no interface of this file.
#if !defined(_WIN32) && !defined(_FILE_OFFSET_BITS)
#define _FILE_OFFSET_BITS 64
#endif

#include "conversion/io/platform_io.hpp"

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace conv {
namespace {

#ifdef _WIN32

// The C runtime moves at most INT_MAX bytes a call; the loop's buffers are far smaller.
IoResult read_descriptor(int descriptor, char* buffer, std::size_t capacity) {
  const int got = _read(descriptor, buffer, static_cast<unsigned>(capacity));
  if (got < 0) return {0, errno};
  return {static_cast<std::size_t>(got), 0};
}

int write_descriptor(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const int put = _write(descriptor, data, static_cast<unsigned>(size));
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

bool is_terminal_descriptor(int descriptor) {
  return _isatty(descriptor) != 0;
}

int close_descriptor(int descriptor) {
  return _close(descriptor) == 0 ? 0 : errno;
}

// Text mode drops the CR of each CR LF (and ends a file at a control-Z), so the bytes left in the
// buffer do not tell how far back in the file they begin: the offset is left where reading left
// it.
int seek_back_descriptor(int, std::size_t) {
  return 0;
}

void prepare_block_output(int) {}

#else

// A descriptor inherited in non-blocking mode answers EAGAIN instead of waiting; wait for it here
// so that such an answer is never mistaken for an end or an error.
bool wait_until_ready(int descriptor, short events) {
  pollfd entry{descriptor, events, 0};
  return poll(&entry, 1, -1) >= 0 || errno == EINTR;
}

bool must_wait(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

IoResult read_descriptor(int descriptor, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer, capacity);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    const int error = errno;
    if (error == EINTR) continue;
    if (must_wait(error) && wait_until_ready(descriptor, POLLIN)) continue;
    return {0, error};
  }
}

int write_descriptor(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(descriptor, data, size);
    if (put < 0) {
      const int error = errno;
      if (error == EINTR) continue;
      if (must_wait(error) && wait_until_ready(descriptor, POLLOUT)) continue;
      return error;
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return 0;
}

bool is_terminal_descriptor(int descriptor) {
  return isatty(descriptor) != 0;
}

// Only a regular file has an offset that the next reader starts from. A pipe or a terminal has
// handed its bytes over for good, and seeking a device means nothing here, so those are left as
// they are rather than tried and failed. A regular file whose offset cannot be moved back (another
// process moved it meanwhile) is an error worth telling: the next reader would start elsewhere.
int seek_back_descriptor(int descriptor, std::size_t bytes) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) return errno;
  if (!S_ISREG(status.st_mode)) return 0;
  return ::lseek(descriptor, -static_cast<off_t>(bytes), SEEK_CUR) < 0 ? errno : 0;
}

void prepare_block_output([[maybe_unused]] int descriptor) {
#ifdef F_SETPIPE_SZ
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISFIFO(status.st_mode)) {
    ::fcntl(descriptor, F_SETPIPE_SZ, static_cast<int>(pipe_capacity));
  }
#endif
}

int close_descriptor(int descriptor) {
  // After EINTR the descriptor is gone on Linux and retrying could close another one; the data
  // has reached the kernel either way, so that case is not an error.
  if (::close(descriptor) == 0 || errno == EINTR) return 0;
  return errno;
}

#endif

constexpr SystemCalls platform_calls{
    .read = read_descriptor,
    .write_all = write_descriptor,
    .is_terminal = is_terminal_descriptor,
    .close = close_descriptor,
    .seek_back = seek_back_descriptor,
    .prepare_block_output = prepare_block_output,
};

}  // namespace

const SystemCalls& platform_system_calls() {
  return platform_calls;
}

std::string error_text(int error) {
  return std::strerror(error);
}

}  // namespace conv
