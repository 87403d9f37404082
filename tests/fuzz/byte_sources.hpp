// The two kinds of source the number reader is run over: one that hands out a byte at a time,
// and one that, like the programs' input buffer, also shows the bytes it holds, delivered in
// pieces.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "conversion/reading/number_reader.hpp"
#include "tests/string_source.hpp"

namespace fuzz {

// A byte at a time.
using ByteSource = conv::StringSource;

// Delivers the input in pieces of the lengths `piece_length(start)` chooses, the way a read of a
// pipe returns what has arrived. Each piece gets a buffer of its own, exactly as large as the
// reader is promised (the piece, the zero byte after it and seven more bytes), so that a read
// beyond it is a sanitizer report; the seven bytes are digits, so a scan that goes past the
// zero byte reads a wrong number.
template <class PieceLength>
class PiecewiseSource {
 public:
  // The zero byte and seven more: the least the reader may ask for.
  static constexpr std::size_t readable_past = 8;

  PiecewiseSource(std::string_view input, PieceLength piece_length)
      : input_(input), piece_length_(piece_length) {}

  int peek() {
    if (next_ == piece_.size() && !refill()) return conv::no_more_bytes;
    return static_cast<unsigned char>(piece_[next_]);
  }
  void advance() { ++next_; }

  const char* buffered_begin() const { return buffer_.get() + next_; }
  const char* buffered_end() const { return buffer_.get() + piece_.size(); }
  void consume_to(const char* position) {
    next_ = static_cast<std::size_t>(position - buffer_.get());
  }

  std::size_t position() const { return start_ + next_; }

 private:
  static constexpr std::size_t tail = 8;  // the zero byte and the rest of an eight-byte load

  bool refill() {
    if (start_ + piece_.size() == input_.size()) return false;
    start_ += piece_.size();
    const std::size_t length =
        std::clamp<std::size_t>(piece_length_(start_), 1, input_.size() - start_);
    piece_ = input_.substr(start_, length);
    buffer_ = std::make_unique<char[]>(length + tail);
    std::memcpy(buffer_.get(), piece_.data(), length);
    buffer_[length] = '\0';
    std::memset(buffer_.get() + length + 1, '7', tail - 1);
    next_ = 0;
    return true;
  }

  std::string_view input_;
  PieceLength piece_length_;
  std::string_view piece_;
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(tail);
  std::size_t start_ = 0;  // where the current piece starts in the input
  std::size_t next_ = 0;   // the next byte within the piece
};

}  // namespace fuzz
