// Buffered standard streams over the system-call table: an input source with one byte of
// look-ahead for the number reader, and an output sink that writes through to a terminal and
// collects large blocks for anything else.
//
// Promise: input is read in whatever pieces the descriptor delivers, never waiting for more than
// is there, and what was read but not taken can be given back to a regular file. Output errors
// are remembered (the first one) rather than reported at once; after one, nothing more is
// written (and the loop, which asks `failed`, reads no further).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "conversion/io/platform_io.hpp"
#include "conversion/reading/byte_source.hpp"

namespace conv {

inline constexpr std::size_t stream_buffer_size = 64 * 1024;
// Output leaves in blocks eight times that size: into a pipe, fewer and larger writes let the
// two ends take turns less often (measured about 10% faster than 128 KiB into cat); into a file
// or /dev/null the time is the same.
inline constexpr std::size_t output_block_size = 8 * stream_buffer_size;

class InputBuffer {
 public:
  // Room for the zero byte and a last 64-byte read from the end on.
  static constexpr std::size_t readable_past = 64;

  InputBuffer(const SystemCalls& calls, int descriptor) : calls_(calls), descriptor_(descriptor) {}

  int peek() {
    if (next_ == end_ && !refill()) return no_more_bytes;
    return static_cast<unsigned char>(buffer_[next_]);
  }
  void advance() { ++next_; }

  // The bytes read but not yet taken, for readers that take several at once; a zero byte always
  // follows them, and `readable_past` bytes can be read from anywhere up to it.
  const char* buffered_begin() const { return buffer_ + next_; }
  const char* buffered_end() const { return buffer_ + end_; }
  void consume_to(const char* position) { next_ = static_cast<std::size_t>(position - buffer_); }

  // The error that ended the input early, or 0.
  int error() const { return error_; }

  // Gives the bytes read but not taken back to the descriptor (see SystemCalls::give_back), so
  // that the next reader of a file starts right after the last byte taken. Returns 0 or the error.
  int give_back() {
    const std::size_t unread = end_ - next_;
    next_ = end_;
    return calls_.give_back(descriptor_, start_, bytes_read_, bytes_read_ - unread);
  }

 private:
  bool refill() {
    if (finished_) return false;
    if (bytes_read_ == 0) start_ = calls_.read_start(descriptor_);
    const IoResult got = calls_.read(descriptor_, buffer_, stream_buffer_size);
    next_ = 0;
    end_ = got.bytes;
    bytes_read_ += got.bytes;
    buffer_[end_] = '\0';
    if (got.bytes == 0) {
      // Once ended, the input stays ended: a terminal's end-of-file is not read past.
      finished_ = true;
      error_ = got.error;
    }
    return end_ != 0;
  }

  const SystemCalls& calls_;
  int descriptor_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  RawResult start_{0, 0};         // where reading began
  std::uint64_t bytes_read_ = 0;  // since then
  bool finished_ = false;
  int error_ = 0;
  char buffer_[stream_buffer_size + readable_past] = {};
};

class OutputBuffer {
 public:
  OutputBuffer(const SystemCalls& calls, int descriptor)
      : calls_(calls), descriptor_(descriptor), write_through_(calls.is_terminal(descriptor)) {
    if (!write_through_) calls.prepare_block_output(descriptor);
  }

  bool write_through() const { return write_through_; }

  // A write has failed: nothing more is written.
  bool failed() const { return error_ != 0; }

  // Room for at least `size` bytes (at most output_block_size), to be filled and then committed.
  char* reserve(std::size_t size) {
    if (sizeof buffer_ - used_ < size) flush();
    return buffer_ + used_;
  }
  void commit(std::size_t size) { used_ += size; }

  void write(std::string_view text) {
    std::memcpy(reserve(text.size()), text.data(), text.size());
    commit(text.size());
  }

  // Marks the end of a prompt or an answer line: on a terminal it leaves now.
  void flush_if_terminal() {
    if (write_through_) flush();
  }

  void flush() {
    if (used_ != 0 && !failed()) {
      error_ = calls_.write_all(descriptor_, buffer_, used_);
    }
    used_ = 0;
  }

  // Flushes and closes the descriptor, and returns the first error met on the way, or 0.
  int finish() {
    flush();
    const int error = calls_.close(descriptor_);
    if (error_ == 0) error_ = error;
    return error_;
  }

 private:
  const SystemCalls& calls_;
  int descriptor_;
  bool write_through_;
  std::size_t used_ = 0;
  int error_ = 0;
  char buffer_[output_block_size];
};

// The input and the output buffer of a run, in one block from the system's memory: they are
// large, so they live on the heap rather than on a small stack. Where there is no memory to
// have, there are none (`held` is false).
class StreamBuffers {
 public:
  explicit StreamBuffers(const SystemCalls& calls)
      : calls_(calls), memory_(calls.allocate(sizeof(Both))) {
    if (memory_ != nullptr) {
      both_ = ::new (memory_)
          Both{InputBuffer(calls, standard_input), OutputBuffer(calls, standard_output)};
    }
  }
  ~StreamBuffers() {
    if (both_ == nullptr) return;
    both_->~Both();
    calls_.free(memory_);
  }
  StreamBuffers(const StreamBuffers&) = delete;
  StreamBuffers& operator=(const StreamBuffers&) = delete;

  bool held() const { return both_ != nullptr; }
  InputBuffer* in() const { return &both_->in; }
  OutputBuffer* out() const { return &both_->out; }

 private:
  struct Both {
    InputBuffer in;
    OutputBuffer out;
  };

  const SystemCalls& calls_;
  void* memory_;
  Both* both_ = nullptr;
};

}  // namespace conv
