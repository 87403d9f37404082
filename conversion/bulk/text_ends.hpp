// Where the texts in buffered input end: the first byte of 0x20 or below (white space, or another
// control byte) after a run of other bytes, found a window of 64 bytes at a time. The first stage
// of the bulk path, written once: each kind gives it the separators of a window (here the
// baseline's: sixteen bytes a compare where the processor has SSE2, as every x86-64 does, and
// elsewhere, as the fallback, a few bit operations per eight bytes) and, if it has a quicker way,
// the positions of a window's ends. It looks at nothing else, so that no text's end waits for the
// text before it to be read; the next stage checks what lies between the ends.
//
// Promise: the same ends, in order, as a scan byte by byte; an end counts only when it lies before
// the end of the buffered bytes. 64 bytes must be readable from every position up to that end
// (what lies beyond it is never taken for an end).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "conversion/bulk/batch.hpp"
#include "conversion/numeric/byte_order.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace conv {

// Bit i set when byte i of the eight (the first byte lowest) is 0x20 or below. The lanes work on
// the low seven bits of each byte, so no carry crosses into the next one.
constexpr std::uint32_t separator_bits(std::uint64_t bytes) {
  constexpr std::uint64_t low_seven = 0x7F7F7F7F'7F7F7F7F;
  constexpr std::uint64_t top_bits = 0x80808080'80808080;
  // Top bit set where the byte is 0x21 or more: from 0x21 on, the low seven bits plus 0x5F reach
  // 0x80, and a byte of 0x80 or more has it set already.
  const std::uint64_t above = ((bytes & low_seven) + 0x5F5F5F5F'5F5F5F5F) | bytes;
  const std::uint64_t separators = ~above & top_bits;
  // The eight top bits gathered into one byte: the multiplier moves bit 8i + 7 to bit 56 + i, and
  // no two of the partial products meet, so nothing carries.
  return static_cast<std::uint32_t>(((separators >> 7) * 0x01020408'10204080) >> 56);
}

// Bit i set when p[i] is 0x20 or below, for the 64 bytes from p: sixteen bytes a step where the
// processor has SSE2 (every x86-64 does), eight otherwise. A byte is 0x20 or below when its
// unsigned maximum with 0x20 is 0x20.
inline std::uint64_t separator_mask(const char* p) {
  std::uint64_t mask = 0;
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(0x20);
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const __m128i separators = _mm_cmpeq_epi8(_mm_max_epu8(bytes, blank), blank);
    mask |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(separators))} << (16 * part);
  }
#else
  for (int word = 0; word < 8; ++word) {
    mask |= std::uint64_t{separator_bits(load_eight_bytes(p + 8 * word))} << (8 * word);
  }
#endif
  return mask;
}

namespace detail {

// Writes base + the position of each set bit, lowest first, and returns how many there are. The
// first eight are written without looking at that number (positions past the last are written
// and then not counted), so that the common case does not turn on a branch the data decides.
// Always compiled into its caller, so that a caller built for more instructions (a population
// count, a lowest-bit reset) uses them here too.
[[gnu::always_inline]] inline std::size_t put_bit_positions(std::uint64_t bits, std::uint32_t base,
                                                            std::uint32_t* out) {
  const auto count = static_cast<std::size_t>(std::popcount(bits));
  for (std::size_t i = 0; i < 8; ++i) {
    out[i] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
    // Hidden from the compiler, which would otherwise branch where the bits run out (to store
    // the constant 64 from there on): a branch the data decides, which the processor misses.
    __asm__("" : "+r"(bits));
  }
  for (std::size_t i = 8; i < count; ++i) {
    out[i] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
    bits &= bits - 1;
  }
  return count;
}

}  // namespace detail

// separator_mask as a function object: the masks of the build's baseline instructions.
struct BaselineSeparatorMask {
  std::uint64_t operator()(const char* p) const { return separator_mask(p); }
};

// put_bit_positions as a function object.
struct BaselineBitPositions {
  std::size_t operator()(std::uint64_t bits, std::uint32_t base, std::uint32_t* out) const {
    return detail::put_bit_positions(bits, base, out);
  }
};

// The text ends in [begin, end), up to the first bulk_batch_size of them, window by window, with
// the separator masks of `mask` (the same bits as separator_mask) and the positions of
// `positions` (the same as put_bit_positions). Always compiled into its caller, as
// put_bit_positions is.
template <class SeparatorMask = BaselineSeparatorMask, class BitPositions = BaselineBitPositions>
[[gnu::always_inline]] inline void find_text_ends(const char* begin, const char* end,
                                                  TextEnds& ends, SeparatorMask mask = {},
                                                  BitPositions positions = {}) {
  const auto size = static_cast<std::size_t>(end - begin);
  std::size_t count = 0;
  // Whether the byte before the window is a separator; before the first window it counts as one,
  // so that separators at `begin` end no text.
  std::uint64_t separator_before = 1;
  for (std::size_t window = 0; window < size && count < bulk_batch_size; window += 64) {
    std::uint64_t separators = mask(begin + window);
    // From the end on nothing is a separator, so no text ends there.
    if (size - window < 64) separators &= (std::uint64_t{1} << (size - window)) - 1;
    const std::uint64_t after_text = ~((separators << 1) | separator_before);
    count += positions(separators & after_text, static_cast<std::uint32_t>(window),
                       ends.offsets.data() + count);
    separator_before = separators >> 63;
  }
  ends.count = count < bulk_batch_size ? count : bulk_batch_size;
}

}  // namespace conv
