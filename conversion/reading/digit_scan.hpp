// Runs of ASCII digits taken eight bytes at a time: how many of the next eight bytes are digits,
// and the value of those digits, with no loop over the bytes.
//
// Promise: the same counts and values as a byte-by-byte scan, on little- and big-endian machines
// alike. Eight bytes from the position on must be readable.
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/numeric/byte_order.hpp"

namespace conv {

// The most decimal digits that always fit one 64-bit integer: 10^19 - 1 < 2^64 <= 10^20 - 1.
inline constexpr int digits_in_64_bits = 19;

// 10^k for the digit counts of one load, 0 to 8.
inline constexpr std::uint64_t small_powers_of_ten[] = {1,      10,      100,      1000,     10000,
                                                        100000, 1000000, 10000000, 100000000};

// How many of the eight bytes, from the lowest, are digits before the first that is not one.
// A byte b is a digit when b, b - 0x30 and b + 0x46 all have their top bit clear (below 0x30 the
// subtraction wraps, from 0x3A on the addition reaches 0x80); done on all eight bytes at once, a
// borrow or carry crossing bytes only spoils bytes after the first non-digit, which do not count.
inline int leading_digit_count(std::uint64_t bytes) {
  constexpr std::uint64_t zeros = 0x3030303030303030;      // '0' in every byte
  constexpr std::uint64_t past_nine = 0x4646464646464646;  // 0x80 - 0x3A: ':' and up reach 0x80
  constexpr std::uint64_t top_bits = 0x8080808080808080;
  const std::uint64_t not_digit = ((bytes + past_nine) | (bytes - zeros) | bytes) & top_bits;
  return not_digit == 0 ? 8 : std::countr_zero(not_digit) / 8;
}

// The value of the first `count` (1 to 8) bytes, all digits, read as a decimal number with the
// first byte most significant.
inline std::uint32_t digits_value(std::uint64_t bytes, int count) {
  constexpr std::uint64_t zeros = 0x3030303030303030;
  // The digits move to the top bytes, so the bytes below them read as leading zeros.
  std::uint64_t v = (bytes - zeros) << (8 * (8 - count));
  // Pairs of digits, then fours, then all eight, each step a multiply-add per lane.
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FF) * (100 + (std::uint64_t{1000000} << 32))) +
       (((v >> 16) & 0x000000FF000000FF) * (1 + (std::uint64_t{10000} << 32)))) >>
      32;
  return static_cast<std::uint32_t>(v);
}

}  // namespace conv
