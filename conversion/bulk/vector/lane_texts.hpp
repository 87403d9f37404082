// What every vector kind's lane texts share: how a text sits in its lane, the shift that keeps
// its bytes, and why its value is the reader's.
//
// A lane text is a text that one 64-bit lane holds whole, right after a single white space byte:
// at most eight bytes, an optional sign, digits (at least one) and at most one point. Each lane
// loads the eight bytes from the byte after the end before its text (the separator), of which the
// first `length` are the text; its digits, the point squeezed out, then give n < 10^8, and k
// digits after the point give the value n / 10^k. n < 2^53 and k <= 7, so one binary64 division
// and one conversion to binary32 are the reader's two roundings (Clinger's fast path,
// reading/short_decimal.hpp), and a minus flips the quotient's sign bit.
//
// Promise: bits_past_text in 32 bits gives 64 - 8 * length for a text of at most eight bytes, and
// 64 or more (a shift that leaves no byte) for a padding lane or a longer text, for every pair of
// ends a batch can hold.
#pragma once

#include <cstdint>

#include "conversion/bulk/batch.hpp"
#include "conversion/bulk/vector/targets.hpp"
#include "conversion/numeric/byte_order.hpp"

#if CONV_BULK_X86_64
#include <immintrin.h>
#endif

namespace conv::vector_texts {

// The shift that keeps a text's bytes in its lane, and later the one that brings its last byte to
// the top, is 64 - 8 * length. With d = own end - previous end = length + 1, that is
// lane_and_separator_bits - 8 * d, worked out in 32 bits: d is 0 for a padding lane (72), at most
// 9 for up to eight bytes, and otherwise below batch_offset_limit, where 72 - 8 * d wraps to
// 2^32 - 2^23 or more; a shift of 64 or more gives zero, so such a lane has no text byte and no
// digit.
inline constexpr std::uint32_t lane_and_separator_bits = 64 + 8;
static_assert(8 * batch_offset_limit <= (std::uint64_t{1} << 23));

// lane_and_separator_bits in both 32-bit halves of a 64-bit lane, as the kernels subtract 8 * d
// from it in 32-bit places.
inline constexpr long long lane_and_separator_bits_twice =
    static_cast<long long>(lane_and_separator_bits * 0x1'0000'0001ULL);

// n from the digits moved up to the lane's top byte (the first the most significant, the bytes
// below it zeros) in three multiply-add steps: pairs 10a + b in 16 bits (pair_weights, one byte
// each), fours 100p + q in 32 bits (four_weights, one 16-bit word each), then the top four times
// 10^4 plus the low four.
inline constexpr long long pair_weights = 0x010A'010A'010A'010A;
inline constexpr long long four_weights = 0x0001'0064'0001'0064;
inline constexpr long long four_digits = 10000;

// `byte` in each of the eight bytes of a 64-bit lane, for the kernels' constant tables.
constexpr long long bytes_of(char byte) {
  return static_cast<long long>(0x0101010101010101ULL * static_cast<unsigned char>(byte));
}

#if CONV_BULK_X86_64
// `value` in each 64-bit lane of a 256-bit register. Marked for AVX2 like the kernels, since a
// 256-bit value is what it returns.
CONV_AVX2_TARGET constexpr __m256i each_lane(long long value) {
  return __m256i{value, value, value, value};
}
#endif

// Eight bytes at p, the first in the lowest byte, as a vector lane takes them.
inline long long eight_bytes_at(const char* p) {
  return static_cast<long long>(load_eight_bytes(p));
}

}  // namespace conv::vector_texts
