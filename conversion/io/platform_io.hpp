// The operating system's services the loop takes: reading and writing the standard streams, the
// test whether a stream is a terminal, giving unread input back, closing, and the text of an
// error code.
//
// Promise: every call to the operating system the programs make goes through a table of raw
// calls (raw_calls.hpp), and what the programs do about each answer is here, once, on top of it:
// a read or write interrupted by a signal is made again, one that would block waits until the
// descriptor is ready, and a write that moves nothing is an error rather than progress. A test
// runs this logic on raw calls of its own.
#pragma once

#include <cstddef>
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

class SystemCalls {
 public:
  explicit constexpr SystemCalls(const RawCalls& raw) : raw_(raw) {}

  // Reads what is there, at least one byte unless at the end; waits only when nothing is.
  IoResult read(int descriptor, char* buffer, std::size_t capacity) const;
  // Writes all of it, or reports the error that stopped it.
  int write_all(int descriptor, const char* data, std::size_t size) const;
  // A descriptor that cannot be asked is not a terminal.
  bool is_terminal(int descriptor) const;
  int close(int descriptor) const;
  // Gives the last `bytes` bytes read back to a regular file: its offset moves back over them, so
  // that whoever reads the file next starts with them. Anything else (a pipe, a terminal, a
  // device) is left as it is: what was read from it cannot be given back. Returns 0 or the error.
  int seek_back(int descriptor, std::size_t bytes) const;
  // Readies a descriptor that output is collected for in blocks: a pipe on Linux is asked to hold
  // pipe_capacity bytes, so that writer and reader take turns less often. Anything else, and a
  // request the system turns down, is left as it is: the output is the same either way.
  void prepare_block_output(int descriptor) const;

 private:
  const RawCalls& raw_;
};

// The services on the running system's own calls. On Windows the standard streams stay in text
// mode, so a line end written as "\n" leaves as CR LF, and CR LF read comes in as "\n"; the bytes
// read then do not say how far into the file they reach, so seek_back leaves every input as it is
// there.
const SystemCalls& platform_system_calls();

// The system's text for an error number.
std::string_view error_text(int error);

}  // namespace conv
