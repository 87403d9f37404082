// The console services the loop takes from the platform: reading and writing the standard
// streams, the test whether a stream is a terminal, giving unread input back, closing, and the
// text of an error code.
//
// Everything platform-specific in the programs lives behind these functions; the loop reaches
// them through a table of function pointers, so a test can put failing or trickling ones in.
#pragma once

#include <cstddef>
#include <string>

namespace conv {

inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

struct IoResult {
  std::size_t bytes;  // bytes moved; 0 with error 0 means the end of input
  int error;          // 0, or the platform's error number
};

struct SystemCalls {
  // Reads what is there, at least one byte unless at the end; waits only when nothing is.
  IoResult (*read)(int descriptor, char* buffer, std::size_t capacity);
  // Writes all of it, or reports the error that stopped it.
  int (*write_all)(int descriptor, const char* data, std::size_t size);
  bool (*is_terminal)(int descriptor);
  int (*close)(int descriptor);
  // Gives the last `bytes` bytes read back to a regular file: its offset moves back over them, so
  // that whoever reads the file next starts with them. Anything else (a pipe, a terminal, a
  // device) is left as it is: what was read from it cannot be given back. Returns 0 or the error.
  int (*seek_back)(int descriptor, std::size_t bytes);
  // Readies a descriptor that output is collected for in blocks: a pipe on Linux is asked to hold
  // pipe_capacity bytes, so that writer and reader take turns less often. Anything else, and a
  // request the system turns down, is left as it is: the output is the same either way.
  void (*prepare_block_output)(int descriptor);
};

inline constexpr std::size_t pipe_capacity = 1024 * 1024;

// The platform's own services. On Windows the standard streams stay in text mode, so a line
// end written as "\n" leaves as CR LF, and CR LF read comes in as "\n"; the bytes read then do
// not say how far into the file they reach, so seek_back leaves every input as it is there.
const SystemCalls& platform_system_calls();

std::string error_text(int error);

}  // namespace conv
