// A console in memory behind the raw system-call table, for running the conversion loop (or a
// part of it) inside a test, a fuzzer or a benchmark, with the programs' own logic on top.
//
// Promise: standard input is a regular file holding the given text (or a pipe, as set), handed
// out in reads of the given piece lengths (or as much as each read asks for); every write to
// standard output and standard error succeeds and is logged with its descriptor, or only counted
// when the log is switched off; whether standard output is a terminal is the console's setting.
// Any raw call can be made to fail at chosen uses with a chosen error. Every read is recorded
// with where it started and how much had been written before it, every use of each call is
// counted, and the input file's offset is kept, so that what was given back to it shows. Only
// one console is in use at a time: the table holds plain function pointers, which reach it
// through `active`.
#pragma once

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/io/platform_io.hpp"
#include "conversion/io/raw_calls.hpp"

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

// One entry per raw call, in the table's order.
enum class Call {
  read,
  write,
  close,
  isatty,
  fstat,
  lseek,
  poll,
  set_pipe_size,
  hold_pipe_signal,
  take_pipe_signal,
  release_pipe_signal,
  allocate,
};
inline constexpr std::size_t call_count = 12;

inline constexpr int any_descriptor = -1;
inline constexpr std::size_t every_use = std::numeric_limits<std::size_t>::max();

// Uses first, first + 1, ... (count of them) of a call fail with `error`; the uses are counted
// over all descriptors, or over the one given (calls without one count as on descriptor 0). A
// read or write "failing" with error 0 moves nothing: a read meets a false end, a write returns
// 0. A failing allocate returns nullptr, whatever the error.
struct Fault {
  Call call;
  int error;
  std::size_t first = 1;
  std::size_t count = 1;
  int descriptor = any_descriptor;
};

struct Read {
  std::size_t start;           // where in the input the read began
  std::size_t length;          // bytes it delivered; 0 is the end of input
  std::size_t written_before;  // bytes written to both streams before it
};

struct Console {
  // Set up before the run.
  std::string_view input;
  // The lengths of the pieces the input arrives in, one after another; a read returns at most
  // the rest of the current piece. Without pieces a read returns at most piece_size bytes, or as
  // much as it asks for when that is 0.
  std::vector<std::size_t> pieces;
  std::size_t piece_size = 0;
  int end_error = 0;           // what a read at the end of input gives instead of the end
  std::size_t write_size = 0;  // the most a write moves, when not 0
  conv::FileKind input_kind = conv::FileKind::regular;
  conv::FileKind output_kind = conv::FileKind::regular;  // when not the terminal
  bool terminal = false;         // standard output and standard error are the terminal
  bool error_elsewhere = false;  // standard error another file than standard output...
  conv::FileKind error_kind = conv::FileKind::pipe;  // ...and of this kind
  bool sigpipe_ignored = false;
  bool log_writes = true;
  std::vector<Fault> faults;

  // What the run did.
  std::vector<Read> reads;
  Writes writes;  // when logged
  std::size_t bytes_written = 0;
  std::size_t output_closes = 0;
  bool written_after_close = false;
  std::size_t failed_output_writes = 0;  // for good: not EINTR or EAGAIN
  std::size_t reads_after_failed_write = 0;
  std::int64_t offset = 0;  // the input file's
  std::array<std::size_t, call_count> uses{};
  struct FaultMet {
    std::size_t fault;  // its index in `faults`
    int descriptor;
  };
  std::vector<FaultMet> faults_met;  // as the faults struck
  // A write failing with EPIPE raises SIGPIPE: ignored, it is lost; held, it is pending until
  // taken; else, or let through while pending, it would have ended the program.
  bool pipe_signal_held = false;
  bool pipe_signal_pending = false;
  bool ended_by_sigpipe = false;
  std::size_t held_memory = 0;  // blocks allocated and not yet freed

  std::size_t delivered() const {
    return reads.empty() ? 0 : reads.back().start + reads.back().length;
  }
  // Bytes handed back to the input: read, and yet ahead of its offset.
  std::size_t given_back() const { return delivered() - static_cast<std::size_t>(offset); }
  std::size_t uses_of(Call call) const { return uses[static_cast<std::size_t>(call)]; }
  std::size_t uses_of(Call call, int descriptor) const {
    return uses_by_descriptor[static_cast<std::size_t>(call)][static_cast<std::size_t>(descriptor)];
  }

  std::string written_to(int descriptor) const {
    std::string all;
    for (const auto& [d, text] : writes) {
      if (d == descriptor) all += text;
    }
    return all;
  }

  // For the table below.
  std::size_t piece_index = 0;
  std::size_t piece_used = 0;
  std::array<std::array<std::size_t, 3>, call_count> uses_by_descriptor{};
};

inline Console* active = nullptr;

namespace detail {

[[noreturn]] inline void misuse(const char* what, int descriptor) {
  std::fprintf(stderr, "fake console: %s descriptor %d\n", what, descriptor);
  std::abort();
}

// Counts a use of `call` on `descriptor` and returns the error it is to fail with, if any (-1 for
// none).
inline int use(Call call, int descriptor) {
  Console& console = *active;
  if (descriptor < 0 || descriptor > 2) misuse("a call on", descriptor);
  const auto c = static_cast<std::size_t>(call);
  const std::size_t all = ++console.uses[c];
  const std::size_t own = ++console.uses_by_descriptor[c][static_cast<std::size_t>(descriptor)];
  // A loop that spins on an answer never ends; this ends it.
  if (all > 10'000'000) misuse("ten million uses of a call, on", descriptor);
  for (std::size_t i = 0; i < console.faults.size(); ++i) {
    const Fault& fault = console.faults[i];
    if (fault.call != call) continue;
    if (fault.descriptor != any_descriptor && fault.descriptor != descriptor) continue;
    const std::size_t n = fault.descriptor == any_descriptor ? all : own;
    if (n >= fault.first && n - fault.first < fault.count) {
      console.faults_met.push_back({i, descriptor});
      return fault.error;
    }
  }
  return -1;
}

inline conv::RawResult read(int descriptor, char* buffer, std::size_t capacity) {
  Console& console = *active;
  if (descriptor != 0) misuse("read from", descriptor);
  if (console.failed_output_writes != 0) ++console.reads_after_failed_write;
  if (const int error = use(Call::read, descriptor); error > 0)
    return {0, error};
  else if (error == 0)
    return {0, 0};
  const auto start = static_cast<std::size_t>(console.offset);
  std::size_t size =
      std::min(capacity, console.input.size() - std::min(start, console.input.size()));
  if (console.piece_index < console.pieces.size()) {
    size = std::min(size, console.pieces[console.piece_index] - console.piece_used);
    console.piece_used += size;
    if (console.piece_used == console.pieces[console.piece_index]) {
      ++console.piece_index;
      console.piece_used = 0;
    }
  } else if (console.piece_size != 0) {
    size = std::min(size, console.piece_size);
  }
  if (size == 0 && console.end_error != 0) return {0, console.end_error};
  std::memcpy(buffer, console.input.data() + start, size);
  console.offset += static_cast<std::int64_t>(size);
  console.reads.push_back({start, size, console.bytes_written});
  return {static_cast<std::int64_t>(size), 0};
}

inline conv::RawResult write(int descriptor, const char* data, std::size_t size) {
  Console& console = *active;
  if (descriptor != 1 && descriptor != 2) misuse("write to", descriptor);
  if (const int error = use(Call::write, descriptor); error >= 0) {
    if (error != EINTR && error != EAGAIN && descriptor == 1) ++console.failed_output_writes;
    if (error == EPIPE && !console.sigpipe_ignored) {
      if (console.pipe_signal_held) {
        console.pipe_signal_pending = true;
      } else {
        console.ended_by_sigpipe = true;
      }
    }
    return {0, error};
  }
  if (descriptor == 1 && console.output_closes != 0) console.written_after_close = true;
  if (console.write_size != 0) size = std::min(size, console.write_size);
  console.bytes_written += size;
  if (console.log_writes) console.writes.emplace_back(descriptor, std::string(data, size));
  return {static_cast<std::int64_t>(size), 0};
}

inline int close(int descriptor) {
  if (descriptor == 1) ++active->output_closes;
  return std::max(use(Call::close, descriptor), 0);
}

inline int isatty(int descriptor) {
  if (const int error = use(Call::isatty, descriptor); error >= 0) return error;
  return descriptor != 0 && active->terminal ? 0 : ENOTTY;
}

// Standard output and standard error are one file (as after 2>&1) or the terminal, unless set
// apart.
inline int fstat(int descriptor, conv::FileFacts& facts) {
  if (const int error = use(Call::fstat, descriptor); error >= 0) return error;
  const Console& console = *active;
  if (descriptor == 0) {
    facts = {console.input_kind, 1, 100};
  } else {
    if (descriptor == 2 && console.error_elsewhere) {
      facts = {console.error_kind, 1, 102};
    } else {
      facts = {console.terminal ? conv::FileKind::other : console.output_kind, 1, 101};
    }
  }
  return 0;
}

inline conv::RawResult lseek(int descriptor, std::int64_t offset, conv::SeekFrom from) {
  if (const int error = use(Call::lseek, descriptor); error >= 0) return {0, error};
  Console& console = *active;
  if (descriptor != 0 || console.input_kind != conv::FileKind::regular) return {0, ESPIPE};
  const std::int64_t moved = from == conv::SeekFrom::start ? offset : console.offset + offset;
  if (moved < 0) return {0, EINVAL};
  console.offset = moved;
  return {moved, 0};
}

inline int poll(int descriptor, bool) {
  return std::max(use(Call::poll, descriptor), 0);
}

inline int set_pipe_size(int descriptor, int) {
  return std::max(use(Call::set_pipe_size, descriptor), 0);
}

inline int hold_pipe_signal(bool& was_held) {
  if (const int error = use(Call::hold_pipe_signal, 0); error >= 0) return error;
  was_held = active->pipe_signal_held;
  active->pipe_signal_held = true;
  return 0;
}

inline int take_pipe_signal() {
  if (const int error = use(Call::take_pipe_signal, 0); error >= 0) return error;
  if (!active->pipe_signal_pending) return EAGAIN;
  active->pipe_signal_pending = false;
  return 0;
}

inline int release_pipe_signal() {
  if (const int error = use(Call::release_pipe_signal, 0); error >= 0) return error;
  active->pipe_signal_held = false;
  if (active->pipe_signal_pending) active->ended_by_sigpipe = true;
  return 0;
}

inline void* allocate(std::size_t bytes) {
  if (use(Call::allocate, 0) >= 0) return nullptr;
  void* const memory = ::operator new(bytes, std::nothrow);
  if (memory != nullptr) ++active->held_memory;
  return memory;
}

inline void free(void* memory) {
  --active->held_memory;
  ::operator delete(memory);
}

}  // namespace detail

// Members named, so that an entry added to the table later does not shift these.
inline constexpr conv::RawCalls raw_calls{
    .read = detail::read,
    .write = detail::write,
    .close = detail::close,
    .isatty = detail::isatty,
    .fstat = detail::fstat,
    .lseek = detail::lseek,
    .poll = detail::poll,
    .set_pipe_size = detail::set_pipe_size,
    .hold_pipe_signal = detail::hold_pipe_signal,
    .take_pipe_signal = detail::take_pipe_signal,
    .release_pipe_signal = detail::release_pipe_signal,
    .allocate = detail::allocate,
    .free = detail::free,
};

// The programs' services on the fake calls.
inline constexpr conv::SystemCalls system_calls{raw_calls};

// Makes `console` the active one for as long as this lives.
class Use {
 public:
  explicit Use(Console& console) { active = &console; }
  ~Use() { active = nullptr; }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
};

}  // namespace fake
