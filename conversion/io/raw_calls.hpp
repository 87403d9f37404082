// The operating system's calls the programs make, one entry each, as bare as the system gives
// them.
//
// Promise: an entry makes its one call and hands back what it returned and the error number it
// set; it retries nothing, waits for nothing and decides nothing. Everything the programs do
// about an answer (retry on EINTR, wait on EAGAIN, a write that moves nothing) is built on this
// table in platform_io, so that a test can put its own entries in and drive that logic call by
// call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace conv {

// What a call returned: `value` when `error` is 0, else the error number and no value.
struct RawResult {
  std::int64_t value;
  int error;
};

enum class FileKind { regular, pipe, socket, other };

// What fstat says of a descriptor, as far as the programs ask.
struct FileFacts {
  FileKind kind;
  std::uint64_t device;
  std::uint64_t inode;
};

// Where lseek counts from.
enum class SeekFrom { start, current };

struct RawCalls {
  RawResult (*read)(int descriptor, char* buffer, std::size_t capacity);
  RawResult (*write)(int descriptor, const char* data, std::size_t size);
  int (*close)(int descriptor);
  // isatty: 0 when the descriptor is a terminal, else the error (ENOTTY for anything else).
  int (*isatty)(int descriptor);
  int (*fstat)(int descriptor, FileFacts& facts);
  // The new offset.
  RawResult (*lseek)(int descriptor, std::int64_t offset, SeekFrom from);
  // Waits, with no time limit, until the descriptor is ready for output (or for input).
  int (*poll)(int descriptor, bool for_output);
  // fcntl(F_SETPIPE_SZ): asks a pipe to hold `bytes`.
  int (*set_pipe_size)(int descriptor, int bytes);
  // sigprocmask(SIG_BLOCK, {SIGPIPE}); `was_held` tells whether it was blocked already.
  int (*hold_pipe_signal)(bool& was_held);
  // sigtimedwait({SIGPIPE}) with no wait: takes a pending SIGPIPE, or answers EAGAIN.
  int (*take_pipe_signal)();
  // sigprocmask(SIG_UNBLOCK, {SIGPIPE}).
  int (*release_pipe_signal)();
  // malloc: nullptr when there is no memory to have.
  void* (*allocate)(std::size_t bytes);
  void (*free)(void* memory);
};

// The running system's own calls. On Windows, where the C runtime offers neither poll, a pipe
// size nor signal masks, those answer ENOSYS.
const RawCalls& platform_raw_calls();

}  // namespace conv
