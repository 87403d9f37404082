// The order in which every vector kind's lane texts take a batch: a group of Kernel::width texts a
// step, the first group of a longer batch before the white space check, whole groups straight from
// the batch's ends, the last few with padded ends. From the first text a group declines, the rest
// of the batch goes in wide groups of four (wide_width), or first in paired groups where the
// kernel has them (Kernel::paired_width texts of up to 16 bytes), and from a paired group that
// declines most of its texts on in wide groups: a text the group declines is read by the short
// cascade in its place, and the batch goes on. Where the short cascade takes a batch's texts for
// less (hands_to_short_cascade, mostly_declined), the stage stops and leaves the rest of the batch
// to it (bulk_path.cpp).
//
// Promise: given a kernel whose read_group takes the texts of one group in order, up to the first
// it declines and up to and with a zero, and whose read_wide_group gives each of its texts' values
// as short_text_value (reading/short_text.hpp) does or marks it declined, read_lane_texts_in_groups
// takes the batch's texts in order with short_text_value's values, and stops before a text it
// leaves to the short cascade (one the cascade declines too among them) and after a zero; it
// reads no end past ends[count - 1] and writes no value past values[count - 1]. Always compiled
// into its caller, so that the kernel, built for the caller's instructions, is compiled in too.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "conversion/bulk/vector/wide_lanes.hpp"
#include "conversion/reading/characters.hpp"
#include "conversion/reading/short_text.hpp"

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
// - read_wide_group<known_white_space>(begin, group_ends, out): the same for wide_width texts,
//   each taken or declined on its own (WideGroup: the declined texts and the zeros);
// - optionally, with Kernel::paired_width, read_paired_group<known_white_space>(begin,
//   group_ends, out): the same as read_wide_group for paired_width texts;
// - no_other_control_bytes(begin, size), for size >= Kernel::check_bytes: whether no byte in
//   [begin, begin + size) is a control byte other than white space.

inline constexpr std::size_t wide_width = 4;

// What a wide group gave: a bit for each text declined (left to the short cascade; what its lane
// wrote is not its value) and for each zero taken.
struct WideGroup {
  unsigned declined;
  unsigned zeros;
};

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

// Whether a group of `width` texts declined two of them or more: where its texts are of other
// forms, another way takes them for less (the wide groups after paired ones, the short cascade
// after wide ones).
template <std::size_t width>
bool mostly_declined(unsigned declined) {
  return std::popcount(declined & ((1u << width) - 1)) >= 2;
}

// The two kinds of groups that take texts one by one, as one reader each.
template <class Kernel>
struct WideGroups {
  static constexpr std::size_t width = wide_width;
  Kernel kernel;
  template <bool known_white_space>
  [[gnu::always_inline]] WideGroup read(const char* begin, const std::uint32_t* ends,
                                        float* out) const {
    return kernel.template read_wide_group<known_white_space>(begin, ends, out);
  }
};

template <class Kernel>
struct PairedGroups {
  static constexpr std::size_t width = Kernel::paired_width;
  Kernel kernel;
  template <bool known_white_space>
  [[gnu::always_inline]] WideGroup read(const char* begin, const std::uint32_t* ends,
                                        float* out) const {
    return kernel.template read_paired_group<known_white_space>(begin, ends, out);
  }
};

template <class Kernel>
concept WithPairedGroups = requires {
  Kernel::paired_width;
};

// The group of `width` texts from text i on, with padded ends (a batch's first texts, or its last
// few), by read(padded_ends, group_values): its result, the values of the texts there are copied
// to values + i.
template <std::size_t width, class Read>
[[gnu::always_inline]] inline auto read_padded(const std::uint32_t* ends, std::size_t count,
                                               std::size_t i, float* values, Read read) {
  std::uint32_t padded[width + 1];
  padded_ends<width>(ends, count, i, padded);
  float group_values[width];
  const auto group = read(padded, group_values);
  std::memcpy(values + i, group_values, (width < count - i ? width : count - i) * sizeof(float));
  return group;
}

// Text k's value by the short cascade, out of line: compiled into a kind's stage, the cascade
// took more instructions a text.
[[gnu::noinline]] inline std::optional<float> short_text_value_at(const char* begin,
                                                                  const std::uint32_t* ends,
                                                                  std::size_t k) {
  return short_text_value(begin + (k == 0 ? 0 : ends[k - 1]), begin + ends[k]);
}

// Texts i to i + taken - 1 of a wide group, in order: each declined one by the short cascade.
// Returns where the batch ends (the first text the cascade declines, or the one after a zero), or
// nothing when it goes on.
[[gnu::always_inline]] inline std::optional<std::size_t> fill_declined(const char* begin,
                                                                       const std::uint32_t* ends,
                                                                       float* values, std::size_t i,
                                                                       std::size_t taken,
                                                                       WideGroup group) {
  for (std::size_t j = 0; j < taken; ++j) {
    const std::size_t k = i + j;
    if ((group.declined >> j & 1) != 0) {
      const std::optional<float> value = short_text_value_at(begin, ends, k);
      if (!value) return k;
      values[k] = *value;
      if (*value == 0.0f) return k + 1;
    } else if ((group.zeros >> j & 1) != 0) {
      return k + 1;
    }
  }
  return std::nullopt;
}

// The texts from i on in the groups of `reader`; from a group that declines most of its texts,
// the texts from there on go to `mostly_declined_from` (for i != 0), whose result is returned.
template <bool known_white_space, class Reader, class From>
[[gnu::always_inline]] inline std::size_t read_wide_groups(Reader reader, const char* begin,
                                                           const std::uint32_t* ends,
                                                           std::size_t count, float* values,
                                                           std::size_t i,
                                                           From mostly_declined_from) {
  constexpr std::size_t width = Reader::width;
  for (;;) {
    if (i != 0) {
      for (; i + width <= count; i += width) {
        const WideGroup group =
            reader.template read<known_white_space>(begin, ends + i - 1, values + i);
        // A group of texts it mostly cannot take: texts of other forms (the long forms, exponents
        // beyond the fast path's), which the next kind of group takes from here on.
        if (mostly_declined<width>(group.declined)) {
          return mostly_declined_from(i);
        }
        if ((group.declined | group.zeros) != 0) {
          if (const auto stop = fill_declined(begin, ends, values, i, width, group)) {
            return *stop;
          }
        }
      }
    }
    if (i == count) return i;
    // The last few, or a batch's first texts.
    const std::size_t taken = width < count - i ? width : count - i;
    const WideGroup group =
        read_padded<width>(ends, count, i, values, [&](const std::uint32_t* padded, float* out) {
          return reader.template read<known_white_space>(begin, padded, out);
        });
    if (const auto stop = fill_declined(begin, ends, values, i, taken, group)) return *stop;
    i += taken;
    if (i == count) return i;
  }
}

// Which groups the texts from some text on go in: lane groups, then paired groups where the
// kernel has them, then wide groups; each after the one before declines most of a group.
enum class Groups { lane, paired, wide };

// The groups past the lane groups that a kernel takes first: paired groups where it has them.
template <class Kernel>
inline constexpr Groups first_past_lanes = WithPairedGroups<Kernel> ? Groups::paired : Groups::wide;

// The texts from i on in the groups of `from` and those after them; after wide groups that mostly
// decline, the short cascade takes the rest (after the stage).
template <bool known_white_space, class Kernel>
[[gnu::always_inline]] inline std::size_t read_wide_texts(Kernel kernel, const char* begin,
                                                          const std::uint32_t* ends,
                                                          std::size_t count, float* values,
                                                          std::size_t i, Groups from) {
  const auto in_wide = [&](std::size_t j) {
    return read_wide_groups<known_white_space>(WideGroups<Kernel>{kernel}, begin, ends, count,
                                               values, j, [](std::size_t k) { return k; });
  };
  if constexpr (WithPairedGroups<Kernel>) {
    if (from == Groups::paired) {
      return read_wide_groups<known_white_space>(PairedGroups<Kernel>{kernel}, begin, ends, count,
                                                 values, i, in_wide);
    }
  }
  return in_wide(i);
}

// Where some texts taken leave the batch.
struct Taken {
  std::size_t next;  // the first text not taken
  bool stops;        // whether the batch ends there
};

// The group of `reader` from text j on, its ends padded, before the white space check: where the
// batch goes on (or ends), or nothing when the group declined most of its texts (mostly_declined,
// the padding lanes counted as declined).
template <class Reader>
[[gnu::always_inline]] inline std::optional<Taken> read_first_wide_group(
    Reader reader, const char* begin, const std::uint32_t* ends, std::size_t count, float* values,
    std::size_t j) {
  constexpr std::size_t width = Reader::width;
  const std::size_t taken = width < count - j ? width : count - j;
  const WideGroup group =
      read_padded<width>(ends, count, j, values, [&](const std::uint32_t* padded, float* out) {
        return reader.template read<false>(begin, padded, out);
      });
  if (mostly_declined<width>(group.declined | ~((1u << taken) - 1))) return std::nullopt;
  if (const auto stop = fill_declined(begin, ends, values, j, taken, group)) {
    return Taken{*stop, true};
  }
  return Taken{j + taken, j + taken == count};
}

// Whether the batch from text j on, which a group of lane texts declined, is one for the short
// cascade rather than for wide groups: when text j fits a lane (it was declined for its form: an
// exponent, a second separator byte) or is longer than a wide lane (the long forms). Such batches
// the cascade takes for less: wide groups of them were measured slower (the mixed exponents, whose
// wide groups mostly decline), or only decline.
inline bool hands_to_short_cascade(const std::uint32_t* ends, std::size_t j) {
  const std::uint32_t separator = j == 0 ? 0 : ends[j - 1];
  const std::uint32_t length = ends[j] - separator - 1;
  return length <= 8 || length > wide_text_bytes;
}

// Whether the texts up to `taken` end with a zero: a group that stops after one takes it last.
inline bool zero_taken(const float* values, std::size_t taken) {
  return taken != 0 && values[taken - 1] == 0.0f;
}

// The texts from i on, where i is 0 or a group's place past the first group (or, past lane
// groups, any text: the first that a group declined).
template <bool known_white_space, class Kernel>
[[gnu::always_inline]] inline std::size_t read_groups(Kernel kernel, const char* begin,
                                                      const std::uint32_t* ends, std::size_t count,
                                                      float* values, std::size_t i, Groups groups) {
  constexpr std::size_t width = Kernel::width;
  if (groups == Groups::lane) {
    bool wide = false;
    if (i != 0) {
      // Whole groups straight from `ends`.
      for (; i + width <= count; i += width) {
        const GroupTaken group =
            kernel.template read_group<known_white_space>(begin, ends + i - 1, values + i);
        // A group that does not stop took all of its texts: the next group's place is known
        // before this group's count is, so its loads need not wait for this group's
        // classification.
        if (group.stops) {
          i += group.taken;
          wide = true;
          break;
        }
      }
    }
    if (!wide) {
      if (i == count) return i;
      // The last few, or a batch of one group or fewer.
      const GroupTaken group =
          read_padded<width>(ends, count, i, values, [&](const std::uint32_t* padded, float* out) {
            return kernel.template read_group<known_white_space>(begin, padded, out);
          });
      i += group.taken < count - i ? group.taken : count - i;
      if (i == count) return i;
    }
    if (zero_taken(values, i) || hands_to_short_cascade(ends, i)) return i;
    groups = first_past_lanes<Kernel>;
  }
  return read_wide_texts<known_white_space>(kernel, begin, ends, count, values, i, groups);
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
  detail::Groups groups = detail::Groups::lane;
  if (count > width) {
    std::uint32_t padded[width + 1];
    detail::padded_ends<width>(ends, count, 0, padded);
    const GroupTaken group = kernel.template read_group<false>(begin, padded, values);
    i = width;
    if (group.stops) {
      if (detail::zero_taken(values, group.taken) ||
          detail::hands_to_short_cascade(ends, group.taken)) {
        return group.taken;
      }
      // The text it declined and the ones after it in the groups past the lane groups, one kind
      // after another, before the white space check too: a batch whose texts no group takes goes
      // to the short cascade at once.
      const std::size_t j = group.taken;
      std::optional<detail::Taken> first_wide;
      groups = detail::first_past_lanes<Kernel>;
      if constexpr (detail::WithPairedGroups<Kernel>) {
        first_wide = detail::read_first_wide_group(detail::PairedGroups<Kernel>{kernel}, begin,
                                                   ends, count, values, j);
      }
      if (!first_wide) {
        groups = detail::Groups::wide;
        first_wide = detail::read_first_wide_group(detail::WideGroups<Kernel>{kernel}, begin, ends,
                                                   count, values, j);
      }
      if (!first_wide) return j;
      if (first_wide->stops) return first_wide->next;
      i = first_wide->next;
    }
  }
  // The white space check: the byte before each text but the first is a separator, the end of
  // the text before (0x20 or below); the byte before the first is the batch's first. When that
  // one is white space and no byte up to the last end is another control byte, all of them are
  // white space, and one look at the batch's bytes replaces a look at each text's byte before it.
  const std::size_t size = count == 0 ? 0 : std::size_t{ends[count - 1]} + 1;
  if (size >= Kernel::check_bytes && white_space_bytes[static_cast<unsigned char>(begin[0])] &&
      kernel.no_other_control_bytes(begin, size)) {
    return detail::read_groups<true>(kernel, begin, ends, count, values, i, groups);
  }
  return detail::read_groups<false>(kernel, begin, ends, count, values, i, groups);
}

}  // namespace conv::vector_texts
