// A console in memory behind the system-call table, for running the conversion loop inside a
// test, a fuzzer or a benchmark.
//
// Promise: standard input is the given text, handed out in reads of the given piece lengths (or
// as much as each read asks for); every write to standard output and standard error succeeds and
// is logged with its descriptor, or only counted when the log is switched off; whether standard
// output is a terminal is the console's setting. Every read is recorded with where it started
// and how much had been written before it, and the bytes given back to the input are counted. Only
// one console is in use at a time: the table holds plain function pointers, which reach it through
// `active`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/io/platform_io.hpp"

namespace fake {

using Writes = std::vector<std::pair<int, std::string>>;  // (descriptor, text)

// The writes with those that follow one another to the same descriptor joined: what a reader of
// both streams sees, and in which order, whatever the pieces.
inline Writes joined(const Writes& writes) {
  Writes all;
  for (const auto& [descriptor, text] : writes) {
    if (!all.empty() && all.back().first == descriptor) {
      all.back().second += text;
    } else {
      all.emplace_back(descriptor, text);
    }
  }
  return all;
}

struct Read {
  std::size_t start;           // where in the input the read began
  std::size_t length;          // bytes it delivered; 0 is the end of input
  std::size_t written_before;  // bytes written to both streams before it
};

struct Console {
  // Set up before the run.
  std::string_view input;
  // The lengths of the pieces the input arrives in, one after another; a read returns at most
  // the rest of the current piece. Without pieces a read returns as much as it asks for.
  std::vector<std::size_t> pieces;
  bool terminal = false;
  bool log_writes = true;

  // What the run did.
  std::vector<Read> reads;
  Writes writes;  // when logged
  std::size_t bytes_written = 0;
  std::size_t output_closes = 0;
  bool written_after_close = false;
  std::size_t given_back = 0;  // bytes handed back to the input (at a zero)

  std::size_t delivered() const {
    return reads.empty() ? 0 : reads.back().start + reads.back().length;
  }

  // For the table below.
  std::size_t piece_index = 0;
  std::size_t piece_used = 0;
};

inline Console* active = nullptr;

namespace detail {

[[noreturn]] inline void misuse(const char* what, int descriptor) {
  std::fprintf(stderr, "fake console: %s descriptor %d\n", what, descriptor);
  std::abort();
}

inline conv::IoResult read(int descriptor, char* buffer, std::size_t capacity) {
  Console& console = *active;
  if (descriptor != 0) misuse("read from", descriptor);
  const std::size_t start = console.delivered();
  std::size_t size = std::min(capacity, console.input.size() - start);
  if (console.piece_index < console.pieces.size()) {
    size = std::min(size, console.pieces[console.piece_index] - console.piece_used);
    console.piece_used += size;
    if (console.piece_used == console.pieces[console.piece_index]) {
      ++console.piece_index;
      console.piece_used = 0;
    }
  }
  std::memcpy(buffer, console.input.data() + start, size);
  console.reads.push_back({start, size, console.bytes_written});
  return {size, 0};
}

inline int write_all(int descriptor, const char* data, std::size_t size) {
  Console& console = *active;
  if (descriptor != 1 && descriptor != 2) misuse("write to", descriptor);
  if (descriptor == 1 && console.output_closes != 0) console.written_after_close = true;
  console.bytes_written += size;
  if (console.log_writes) console.writes.emplace_back(descriptor, std::string(data, size));
  return 0;
}

inline bool is_terminal(int descriptor) {
  return descriptor == 1 && active->terminal;
}

inline int close(int descriptor) {
  if (descriptor == 1) ++active->output_closes;
  return 0;
}

inline int seek_back(int descriptor, std::size_t bytes) {
  if (descriptor != 0) misuse("seek back on", descriptor);
  active->given_back += bytes;
  return 0;
}

}  // namespace detail

// Members named, so that an entry added to the table later does not shift these.
inline constexpr conv::SystemCalls system_calls{
    .read = detail::read,
    .write_all = detail::write_all,
    .is_terminal = detail::is_terminal,
    .close = detail::close,
    .seek_back = detail::seek_back,
    .prepare_block_output = [](int) {},
};

// Makes `console` the active one for as long as this lives.
class Use {
 public:
  explicit Use(Console& console) { active = &console; }
  ~Use() { active = nullptr; }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
};

}  // namespace fake
