// The IEEE binary formats the programs read and write, and their one rounding rule: the fields of
// binary32 and binary64, a bit pattern unpacked into its parts and a sign applied to one, the
// increment that rounds to nearest with ties to even, the right shift that applies it, and a
// significand and exponent packed into a bit pattern.
//
// Promise: every rounding to nearest, ties to even, that the library does in integer arithmetic
// goes through round_half_even_up (the hardware binary64 paths round in the processor); every
// finite binary32 or binary64 built from a significand and an exponent is assembled by pack, and
// every one taken apart in integers by unpack.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace conv {

template <int fraction_width, int exponent_width>
struct IeeeFormat {
  using Bits =
      std::conditional_t<(fraction_width + exponent_width < 32), std::uint32_t, std::uint64_t>;
  static constexpr int fraction_bits = fraction_width;
  static constexpr int bias = (1 << (exponent_width - 1)) - 1;
  // The top bit's exponents (see below) of the smallest normal numbers and of the largest finite.
  static constexpr int min_exponent = 1 - bias;
  static constexpr int max_exponent = bias;
  static constexpr Bits max_field = (Bits{1} << exponent_width) - 1;  // infinities and NaNs
  static constexpr Bits fraction_mask = (Bits{1} << fraction_bits) - 1;
  static constexpr Bits hidden_bit = Bits{1} << fraction_bits;  // the leading 1 of normal numbers
  static constexpr Bits quiet_bit = hidden_bit >> 1;
  static constexpr Bits infinity = max_field << fraction_bits;
  static constexpr Bits sign_bit = Bits{1} << (fraction_bits + exponent_width);
  static constexpr Bits magnitude_mask = sign_bit - 1;

  static constexpr Bits field(Bits bits) { return (bits >> fraction_bits) & max_field; }
};

using Binary32 = IeeeFormat<23, 8>;
using Binary64 = IeeeFormat<52, 11>;

// Exponents come in two conventions, named for the bit whose worth they give: a number's
// lowest_bit_exponent says that it is significand * 2^lowest_bit_exponent (an integer significand),
// its top_bit_exponent that it lies in [2^top_bit_exponent, 2^(top_bit_exponent + 1)).

// A number as significand * 2^lowest_bit_exponent with the significand's top bit set, and whether
// the number is larger than that by less than 2^lowest_bit_exponent: what a rounding to a narrower
// format starts from.
struct LeadingBits {
  std::uint64_t significand;
  int lowest_bit_exponent;
  bool truncated;

  constexpr int top_bit_exponent() const { return lowest_bit_exponent + 63; }
};

// Whether a bit pattern is a normal number (not zero, subnormal, infinite or NaN): fields 1 to
// max_field - 1, in one unsigned comparison.
template <class Format>
constexpr bool is_normal(typename Format::Bits bits) {
  return Format::field(bits) - 1 < Format::max_field - 1;
}

// A finite value's parts: it is significand * 2^lowest_bit_exponent, the hidden bit included for a
// normal number; a subnormal or a zero has the lowest bit of the smallest normal numbers.
template <class Format>
struct Unpacked {
  typename Format::Bits significand;
  int lowest_bit_exponent;
  bool negative;
};

template <class Format>
constexpr Unpacked<Format> unpack(typename Format::Bits bits) {
  const typename Format::Bits field = Format::field(bits);
  const typename Format::Bits fraction = bits & Format::fraction_mask;
  return {field == 0 ? fraction : fraction | Format::hidden_bit,
          static_cast<int>(field == 0 ? 1 : field) - Format::bias - Format::fraction_bits,
          (bits & Format::sign_bit) != 0};
}

// A finite, non-zero value's parts with the significand moved up to a set top bit: exact, since
// the significand, subnormal or not, fits 64 bits.
template <class Format>
constexpr LeadingBits normalize(Unpacked<Format> parts) {
  const std::uint64_t significand = parts.significand;
  const int zeros = std::countl_zero(significand);
  return {significand << zeros, parts.lowest_bit_exponent - zeros, false};
}

// 1 when a value rounds up to nearest with ties to even: its dropped part `dropped` lies above
// `half` (the dropped part's one half), or at it with an odd kept part. Bitwise rather than
// short-circuit logic: the direction depends on the data, and as a branch it would be mispredicted
// half the time.
constexpr std::uint64_t round_half_even_up(std::uint64_t dropped, std::uint64_t half,
                                           std::uint64_t kept) {
  return static_cast<std::uint64_t>(dropped > half) |
         (static_cast<std::uint64_t>(dropped == half) & kept & 1);
}

// value >> shift rounded to nearest, ties to even, for 1 <= shift <= 64; `truncated` tells that the
// true value lies above `value` by less than one unit of its last bit, which breaks a tie upwards.
constexpr std::uint64_t shift_right_rounded(std::uint64_t value, int shift, bool truncated) {
  const std::uint64_t kept = shift == 64 ? 0 : value >> shift;
  const std::uint64_t rest = shift == 64 ? value : value & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return kept + round_half_even_up(rest, half, kept | static_cast<std::uint64_t>(truncated));
}

// The bit pattern of the positive number whose leading bit is worth 2^top_bit_exponent, with
// `significand` its bits from that one down (the hidden bit included), for exponents of the normal
// range; for min_exponent and a significand without its hidden bit, a subnormal. The significand
// goes onto the biased exponent less one, so that a carry out of it (rounding up to the next power
// of two) raises the exponent by itself, and out of the largest binade gives exactly the infinity
// pattern.
template <class Format>
constexpr typename Format::Bits pack(int top_bit_exponent, std::uint64_t significand) {
  using Bits = typename Format::Bits;
  return (static_cast<Bits>(top_bit_exponent + Format::bias - 1) << Format::fraction_bits) +
         static_cast<Bits>(significand);
}

// A magnitude's bit pattern with the sign bit set when `negative`: the one way a sign is applied,
// to a pattern or to a float (whose sign bit is then clear).
template <class Format>
constexpr typename Format::Bits with_sign(typename Format::Bits magnitude, bool negative) {
  return magnitude | (negative ? Format::sign_bit : 0);
}

constexpr float with_sign(float magnitude, bool negative) {
  // The same as setting the bit, the sign bit being clear; a negation, which the compiler keeps
  // in a floating-point register, costs less where the value stays in one.
  return negative ? -magnitude : magnitude;
}

// The binary32 nearest to significand * 2^(top_bit_exponent - 63) (its top bit set), or to a value
// above that by less than one unit of its last bit when `truncated`, ties to even: through the
// subnormals to zero, and from the largest finite value on to infinity. The sign is not set.
constexpr std::uint32_t round_to_binary32(std::uint64_t significand, int top_bit_exponent,
                                          bool truncated) {
  if (top_bit_exponent > Binary32::max_exponent) return Binary32::infinity;
  // A normal result keeps 24 of the 64 bits; each step below the normal range keeps one fewer.
  const bool subnormal = top_bit_exponent < Binary32::min_exponent;
  const int dropped = 40 + (subnormal ? Binary32::min_exponent - top_bit_exponent : 0);
  if (dropped > 64) return 0;  // below 2^-150: nearer to zero than to 2^-149
  const std::uint64_t rounded = shift_right_rounded(significand, dropped, truncated);
  // A subnormal's significand has no hidden bit: packed at the lowest exponent, its field is zero
  // until rounding reaches 2^-126.
  const std::uint32_t magnitude =
      pack<Binary32>(subnormal ? Binary32::min_exponent : top_bit_exponent, rounded);
  return magnitude < Binary32::infinity ? magnitude : Binary32::infinity;
}

}  // namespace conv
