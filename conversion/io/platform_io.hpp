// The operating system's services the loop takes: reading and writing the standard streams
// (messages with SIGPIPE kept from the program), the test whether a stream is a terminal, whether
// two streams share a destination, the pipe size for block output, the buffers' memory, giving
// unread input back, closing, and the text of an error code.
//
// Promise: every call to the operating system the programs make goes through a table of raw
// calls (raw_calls.hpp), and what the programs do about each answer is here, once, on top of it:
// a read or write interrupted by a signal is made again, one that would block waits until the
// descriptor is ready, and a write that moves nothing is an error rather than progress. A test
// runs this logic on raw calls of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion/io/raw_calls.hpp"

namespace conv {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

struct IoResult {
  std::size_t bytes;  // bytes moved; 0 with error 0 means the end of input
  int error;          // 0, or the platform's error number
};

inline constexpr std::size_t pipe_capacity = 1024 * 1024;

// Not an error number: a give-back found the input's offset moved from where reading left it.
inline constexpr int offset_moved = -1;

class SystemCalls {
 public:
  explicit constexpr SystemCalls(const RawCalls& raw) : raw_(raw) {}

  // Reads what is there, at least one byte unless at the end; waits only when nothing is.
  IoResult read(int descriptor, char* buffer, std::size_t capacity) const;
  // Writes all of it, or reports the error that stopped it.
  int write_all(int descriptor, const char* data, std::size_t size) const;
  // Writes a message as write_all does, except that a broken pipe does not end the program by
  // SIGPIPE: the signal that writing raises is held back and taken, and the write fails with
  // EPIPE instead (where the signal cannot be held, the message is not written). Output keeps
  // SIGPIPE at its default, so that `program | head` ends quietly; a message that cannot be
  // written must change nothing else.
  int write_message(int descriptor, const char* data, std::size_t size) const;
  // Whether writing to the descriptor can raise SIGPIPE (a pipe or a socket, or one that cannot
  // be asked), so that a message written there needs write_message rather than write_all.
  bool may_raise_sigpipe(int descriptor) const;
  // A descriptor that cannot be asked is not a terminal.
  bool is_terminal(int descriptor) const;
  // Whether two descriptors lead to the same file or device (so that what is written to both
  // interleaves there); one that cannot be asked is taken to share.
  bool same_destination(int first, int second) const;
  int close(int descriptor) const;

  // Where reading a descriptor begins, asked before the first read: the offset, or the error
  // that asking gave (as for a pipe, which has none).
  RawResult read_start(int descriptor) const;
  // Gives the bytes read but not taken back to a regular file: its offset is set to `start` and
  // the `taken` bytes, so that whoever reads the file next starts right after them. The offset
  // must still be where `read` bytes of reading from `start` left it; if it is not (someone
  // else moved it), it is left there and the answer is offset_moved. Looking and moving are two
  // calls, so a move between them goes unseen. Anything else (a pipe, a terminal, a device) is
  // left as it is: what was read from it cannot be given back. Returns 0 or the error.
  int give_back(int descriptor, RawResult start, std::uint64_t read, std::uint64_t taken) const;

  // Readies a descriptor that output is collected for in blocks: a pipe on Linux is asked to hold
  // pipe_capacity bytes, so that writer and reader take turns less often. Anything else, and a
  // request the system turns down, is left as it is: the output is the same either way.
  void prepare_block_output(int descriptor) const;

  // Memory, or nullptr when there is none to have.
  void* allocate(std::size_t bytes) const { return raw_.allocate(bytes); }
  void free(void* memory) const { raw_.free(memory); }

 private:
  const RawCalls& raw_;
};

// The services on the running system's own calls. On Windows the standard streams stay in text
// mode, so a line end written as "\n" leaves as CR LF, and CR LF read comes in as "\n"; the bytes
// read then do not say how far into the file they reach, so give_back leaves every input as it is
// there; nor has Windows a SIGPIPE to keep from the program.
const SystemCalls& platform_system_calls();

// The system's text for an error number (and ours for offset_moved).
std::string_view error_text(int error);

}  // namespace conv
