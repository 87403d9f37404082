// What the number reader reads from: a source of bytes with one byte of look-ahead, and the kind
// that also shows the bytes it holds, so that short numbers can be taken straight from them.
#pragma once

#include <concepts>

namespace conv {

// What peek() returns when the input has no more bytes: outside the byte values 0-255.
inline constexpr int no_more_bytes = -1;

// peek() returns the next byte (0-255) without taking it, or no_more_bytes; advance() takes it.
template <class Source>
concept ByteSource = requires(Source& in) {
  { in.peek() } -> std::same_as<int>;
  in.advance();
};

// A byte source that also shows the bytes it holds. The byte at buffered_end() is a zero byte
// (neither white space, a digit nor a point), and `Source::readable_past` bytes can be read from
// any position up to it: the scans stop there without a bounds check of their own.
template <class Source>
concept BufferedSource = ByteSource<Source> && requires(Source& in, const char* position) {
  { in.buffered_begin() } -> std::same_as<const char*>;
  { in.buffered_end() } -> std::same_as<const char*>;
  in.consume_to(position);
  requires Source::readable_past >= 8;
};

}  // namespace conv
