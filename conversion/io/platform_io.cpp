#include "conversion/io/platform_io.hpp"

#include <cerrno>
#include <cstring>

namespace conv {
namespace {

#ifdef _WIN32
// Text mode drops the CR of each CR LF (and ends a file at a control-Z), so the bytes left in the
// buffer do not tell how far back in the file they begin: the offset is left where reading left
// it. Nor has a pipe a size to ask for.
constexpr bool bytes_read_tell_the_offset = false;
constexpr bool pipes_take_a_size = false;
#else
constexpr bool bytes_read_tell_the_offset = true;
constexpr bool pipes_take_a_size = true;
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

// Only a regular file has an offset that the next reader starts from. A pipe or a terminal has
// handed its bytes over for good, and seeking a device means nothing here, so those are left as
// they are rather than tried and failed. A regular file whose offset cannot be moved back (another
// process moved it meanwhile) is an error worth telling: the next reader would start elsewhere.
int SystemCalls::seek_back(int descriptor, std::size_t bytes) const {
  if (!bytes_read_tell_the_offset) return 0;
  FileFacts facts{};
  if (const int error = raw_.fstat(descriptor, facts); error != 0) return error;
  if (facts.kind != FileKind::regular) return 0;
  return raw_.lseek(descriptor, -static_cast<std::int64_t>(bytes), SeekFrom::current).error;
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
  return std::strerror(error);
}

}  // namespace conv
