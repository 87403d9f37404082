// The bulk path's batch: how many numbers it takes at most, where their texts end, and the two
// bounds on the input buffer that every kind's loads count on.
//
// Promise: a batch is made only from an input buffer that keeps both bounds (bulk_path.hpp checks
// them against the buffer's sizes at compile time), so no stage needs to know the buffer itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace conv {

inline constexpr std::size_t bulk_batch_size = 128;

// Bytes readable past the buffered end, from any position up to it: the text ends stage loads a
// window of 64 bytes from each position it looks at, and the lane texts eight bytes from after
// each end.
inline constexpr std::size_t batch_readable_past = 64;

// Every offset in a batch, and every text's length, is below this: the lane texts work out
// their lengths in 32-bit lanes and count on it (vector/lane_texts.hpp).
inline constexpr std::size_t batch_offset_limit = std::size_t{1} << 20;

// The ends of the batch's texts, as offsets from the batch's first byte, in order: the first
// bulk_batch_size of them count, and up to 64 more may be written past them.
struct TextEnds {
  std::array<std::uint32_t, bulk_batch_size + 64> offsets;
  std::size_t count;
};

}  // namespace conv
