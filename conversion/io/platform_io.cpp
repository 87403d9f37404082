#include "conversion/io/platform_io.hpp"

#include <cerrno>
#include <cstring>

namespace conv {
namespace {

#ifdef _WIN32
// Text mode drops the CR of each CR LF (and ends a file at a control-Z), so the bytes left in the
// buffer do not tell how far back in the file they begin: the offset is left where reading left
// it. Nor has a pipe a size to ask for, a write a SIGPIPE, or a file an inode (the C runtime's
// st_dev of a pipe or console is the descriptor's number, so no two descriptors can be compared).
constexpr bool bytes_read_tell_the_offset = false;
constexpr bool pipes_take_a_size = false;
constexpr bool writes_raise_sigpipe = false;
constexpr bool files_have_inodes = false;
#else
constexpr bool bytes_read_tell_the_offset = true;
constexpr bool pipes_take_a_size = true;
constexpr bool writes_raise_sigpipe = true;
constexpr bool files_have_inodes = true;
#endif

bool must_wait(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

// A descriptor inherited in non-blocking mode answers EAGAIN instead of waiting; wait for it here
// so that such an answer is never mistaken for an end or an error. A wait cut short by a signal
// is as good as one that ended: the call is made again either way.
bool wait_until_ready(const RawCalls& raw, int descriptor, bool for_output) {
  const int error = raw.poll(descriptor, for_output);
  return error == 0 || error == EINTR;
}

}  // namespace

IoResult SystemCalls::read(int descriptor, char* buffer, std::size_t capacity) const {
  for (;;) {
    const RawResult got = raw_.read(descriptor, buffer, capacity);
    if (got.error == 0) return {static_cast<std::size_t>(got.value), 0};
    if (got.error == EINTR) continue;
    if (must_wait(got.error) && wait_until_ready(raw_, descriptor, false)) continue;
    return {0, got.error};
  }
}

int SystemCalls::write_all(int descriptor, const char* data, std::size_t size) const {
  while (size > 0) {
    const RawResult put = raw_.write(descriptor, data, size);
    if (put.error != 0) {
      if (put.error == EINTR) continue;
      if (must_wait(put.error) && wait_until_ready(raw_, descriptor, true)) continue;
      return put.error;
    }
    // A write that moves nothing would be made again for ever: as gnulib's full-write has it,
    // the device is full.
    if (put.value == 0) return ENOSPC;
    data += put.value;
    size -= static_cast<std::size_t>(put.value);
  }
  return 0;
}

bool SystemCalls::is_terminal(int descriptor) const {
  return raw_.isatty(descriptor) == 0;
}

int SystemCalls::close(int descriptor) const {
  // After EINTR the descriptor is gone on Linux and retrying could close another one; the data
  // has reached the kernel either way, so that case is not an error.
  const int error = raw_.close(descriptor);
  return error == EINTR ? 0 : error;
}

int SystemCalls::write_message(int descriptor, const char* data, std::size_t size) const {
  if (!writes_raise_sigpipe) return write_all(descriptor, data, size);
  bool was_held = false;
  // A message is not worth the program: where the signal cannot be held, it is not written.
  if (const int error = raw_.hold_pipe_signal(was_held); error != 0) return error;
  // Held already, a pending signal is not this write's to take, nor the mask ours to change.
  if (was_held) return write_all(descriptor, data, size);
  const int error = write_all(descriptor, data, size);
  // A write into a pipe with no reader leaves its SIGPIPE pending while the signal is held:
  // take it before letting the signal through again. (Ignored, the signal is never pending, and
  // there is nothing to take.)
  int taken = 0;
  if (error == EPIPE) {
    do {
      taken = raw_.take_pipe_signal();
    } while (taken == EINTR);
  }
  // A pending signal that could not be taken would end the program when let through; it stays
  // held instead, and a later write into a broken pipe fails with EPIPE rather than by the signal.
  if (taken == 0 || taken == EAGAIN) raw_.release_pipe_signal();
  return error;
}

bool SystemCalls::may_raise_sigpipe(int descriptor) const {
  if (!writes_raise_sigpipe) return false;
  FileFacts facts{};
  if (raw_.fstat(descriptor, facts) != 0) return true;
  return facts.kind == FileKind::pipe || facts.kind == FileKind::socket;
}

bool SystemCalls::same_destination(int first, int second) const {
  if (!files_have_inodes) return true;
  FileFacts one{};
  FileFacts other{};
  if (raw_.fstat(first, one) != 0 || raw_.fstat(second, other) != 0) return true;
  return one.device == other.device && one.inode == other.inode;
}

RawResult SystemCalls::read_start(int descriptor) const {
  if (!bytes_read_tell_the_offset) return {0, 0};
  return raw_.lseek(descriptor, 0, SeekFrom::current);
}

// Only a regular file has an offset that the next reader starts from. A pipe or a terminal has
// handed its bytes over for good, and seeking a device means nothing here, so those are left as
// they are rather than tried and failed. The offset is set by its absolute value, after a look
// that it is where this program's reads left it: otherwise someone else reads the file too, and
// the next reader would not start after the zero whatever is done.
int SystemCalls::give_back(int descriptor, RawResult start, std::uint64_t read,
                           std::uint64_t taken) const {
  if (!bytes_read_tell_the_offset) return 0;
  FileFacts facts{};
  if (const int error = raw_.fstat(descriptor, facts); error != 0) return error;
  if (facts.kind != FileKind::regular) return 0;
  if (start.error != 0) return start.error;
  const RawResult now = raw_.lseek(descriptor, 0, SeekFrom::current);
  if (now.error != 0) return now.error;
  if (static_cast<std::uint64_t>(now.value) != static_cast<std::uint64_t>(start.value) + read) {
    return offset_moved;
  }
  if (taken == read) return 0;
  const auto offset = static_cast<std::int64_t>(static_cast<std::uint64_t>(start.value) + taken);
  return raw_.lseek(descriptor, offset, SeekFrom::start).error;
}

void SystemCalls::prepare_block_output(int descriptor) const {
  if (!pipes_take_a_size) return;
  FileFacts facts{};
  if (raw_.fstat(descriptor, facts) == 0 && facts.kind == FileKind::pipe) {
    raw_.set_pipe_size(descriptor, static_cast<int>(pipe_capacity));
  }
}

const SystemCalls& platform_system_calls() {
  static const SystemCalls platform_calls(platform_raw_calls());
  return platform_calls;
}

std::string_view error_text(int error) {
  if (error == offset_moved) return "File offset not where reading left it";
  return std::strerror(error);
}

}  // namespace conv
