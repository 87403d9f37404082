// The order in which every vector kind's lane texts take a batch: a group of Kernel::width texts a
// step, the first group of a longer batch before the white space check, whole groups straight from
// the batch's ends, the last few with padded ends.
//
// Promise: given a kernel whose read_group takes the texts of one group in order, up to the first
// it declines and up to and with a zero, read_lane_texts_in_groups takes the batch's texts in the
// same way, reads no end past ends[count - 1] and writes no value past values[count - 1]. Always
// compiled into its caller, so that the kernel, built for the caller's instructions, is compiled
// in too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conversion/reading/characters.hpp"

namespace conv::vector_texts {

// What a kernel took of its group.
struct GroupTaken {
  unsigned taken;  // lanes taken, from the first: up to the first declined, and up to a zero
  bool stops;      // whether a lane was declined or a zero taken: the stage ends here
};

// A kernel offers:
// - read_group<known_white_space>(begin, group_ends, out): the Kernel::width texts after
//   begin + group_ends[0] to begin + group_ends[1] to begin + group_ends[width], their values to
//   out[0] to out[width - 1], each taken only when the byte before it is white space, which with
//   known_white_space the kernel may count on without a look;
// - no_other_control_bytes(begin, size), for size >= Kernel::check_bytes: whether no byte in
//   [begin, begin + size) is a control byte other than white space.

namespace detail {

// The ends around the group from text i on, for the first group and the last few: an end at 0
// before the first text, and past the last text the last end on both sides (a length of -1).
template <std::size_t width>
[[gnu::always_inline]] inline void padded_ends(const std::uint32_t* ends, std::size_t count,
                                               std::size_t i, std::uint32_t* padded) {
  for (std::size_t j = 0; j <= width; ++j) {
    const std::size_t k = i + j;  // the end before text k, or 0 before the first
    padded[j] = k == 0 ? 0 : ends[(k < count ? k : count) - 1];
  }
}

// The texts from i on, where i is 0 or, for a batch of more than one group, Kernel::width (the
// first group taken).
template <bool known_white_space, class Kernel>
[[gnu::always_inline]] inline std::size_t read_groups(Kernel kernel, const char* begin,
                                                      const std::uint32_t* ends, std::size_t count,
                                                      float* values, std::size_t i) {
  constexpr std::size_t width = Kernel::width;
  if (i != 0) {
    // Whole groups straight from `ends`.
    for (; i + width <= count; i += width) {
      const GroupTaken group =
          kernel.template read_group<known_white_space>(begin, ends + i - 1, values + i);
      // A group that does not stop took all of its texts: the next group's place is known before
      // this group's count is, so its loads need not wait for this group's classification.
      if (group.stops) return i + group.taken;
    }
    if (i == count) return i;
  }
  // The last few, or a batch of one group or fewer.
  std::uint32_t padded[width + 1];
  padded_ends<width>(ends, count, i, padded);
  float group_values[width];
  const GroupTaken group =
      kernel.template read_group<known_white_space>(begin, padded, group_values);
  const std::size_t taken = group.taken < count - i ? group.taken : count - i;
  std::memcpy(values + i, group_values, taken * sizeof(float));
  return i + taken;
}

}  // namespace detail

// The batch's texts ending at begin + ends[i], for i < count, by groups of the kernel's.
template <class Kernel>
[[gnu::always_inline]] inline std::size_t read_lane_texts_in_groups(
    Kernel kernel, const char* begin, const std::uint32_t* ends, std::size_t count, float* values) {
  constexpr std::size_t width = Kernel::width;
  // A batch of more than one group: its first group first, each text's byte before it looked
  // at, so that a batch whose first texts are of another kind (longer texts, exponents) stops
  // here without the white space check below.
  std::size_t i = 0;
  if (count > width) {
    std::uint32_t padded[width + 1];
    detail::padded_ends<width>(ends, count, 0, padded);
    const GroupTaken group = kernel.template read_group<false>(begin, padded, values);
    if (group.stops) return group.taken;
    i = width;
  }
  // The white space check: the byte before each text but the first is a separator, the end of
  // the text before (0x20 or below); the byte before the first is the batch's first. When that
  // one is white space and no byte up to the last end is another control byte, all of them are
  // white space, and one look at the batch's bytes replaces a look at each text's byte before it.
  const std::size_t size = count == 0 ? 0 : std::size_t{ends[count - 1]} + 1;
  if (size >= Kernel::check_bytes && white_space_bytes[static_cast<unsigned char>(begin[0])] &&
      kernel.no_other_control_bytes(begin, size)) {
    return detail::read_groups<true>(kernel, begin, ends, count, values, i);
  }
  return detail::read_groups<false>(kernel, begin, ends, count, values, i);
}

}  // namespace conv::vector_texts
