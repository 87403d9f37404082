// Unsigned 128-bit arithmetic built from 64-bit halves: the full product of two 64-bit
// significands, and the quotient of a 128-bit value by a fixed 64-bit divisor.
//
// Promise: exact results on every platform. Where the compiler has a native 128-bit integer it
// serves the product; the portable form is always compiled and is tested against it.
#pragma once

#include <cstdint>

namespace conv {

struct U128 {
  std::uint64_t hi;
  std::uint64_t lo;
  friend constexpr bool operator==(U128, U128) = default;
};

constexpr U128 multiply_64x64_portable(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t low32 = 0xFFFFFFFF;
  const std::uint64_t a_lo = a & low32, a_hi = a >> 32;
  const std::uint64_t b_lo = b & low32, b_hi = b >> 32;
  const std::uint64_t ll = a_lo * b_lo, lh = a_lo * b_hi, hl = a_hi * b_lo, hh = a_hi * b_hi;
  // Each partial product is below 2^64 and the middle sum below 3 * 2^32, so nothing is lost.
  const std::uint64_t middle = (ll >> 32) + (lh & low32) + (hl & low32);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & low32)};
}

constexpr U128 multiply_64x64(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
  __extension__ using native = unsigned __int128;
  const native product = static_cast<native>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return multiply_64x64_portable(a, b);
#endif
}

// The product of two 64-bit values with their top bits set, which lies in [2^126, 2^128), moved up
// one place when it is below 2^127, so that `high` has its top bit set and `low` holds the bits
// below it. `carry` is 1 when no move was needed: the top bit of the product is then bit 127 and
// its exponent one more than the factors' top bits' exponents added.
struct NormalizedProduct {
  std::uint64_t high;
  std::uint64_t low;
  int carry;
};

constexpr NormalizedProduct normalized_product(std::uint64_t a, std::uint64_t b) {
  const U128 product = multiply_64x64(a, b);
  const auto carry = static_cast<int>(product.hi >> 63);
  const auto moved = static_cast<unsigned>(1 - carry);
  return {(product.hi << moved) | ((product.lo >> 63) & moved), product.lo << moved, carry};
}

constexpr U128 add(U128 a, U128 b) {
  const std::uint64_t lo = a.lo + b.lo;
  return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

// A dividend for a quotient with its top bit set: for n and d with their top bits set (so that
// n / d lies in (1/2, 2)), n * 2^64, or n * 2^63 when n >= d, so that the quotient by d lies in
// [2^63, 2^64). `shift` says which: 64 or 63.
struct ScaledDividend {
  U128 value;
  int shift;
};

constexpr ScaledDividend scaled_dividend(std::uint64_t n, std::uint64_t d) {
  const std::uint64_t not_below = n >= d ? 1 : 0;
  return {{n >> not_below, (n << 63) & (0 - not_below)}, 64 - static_cast<int>(not_below)};
}

struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// A fixed divisor with its top bit set, and its reciprocal floor((2^128 - 1) / d) - 2^64, so that
// each division costs two multiplications (Moller and Granlund, "Improved division by invariant
// integers", IEEE Trans. Computers 60(2), 2011, Algorithm 4).
class Divisor64 {
 public:
  constexpr explicit Divisor64(std::uint64_t normalized)
      : d_(normalized), reciprocal_(reciprocal_of(normalized)) {}

  constexpr std::uint64_t value() const { return d_; }

  // The quotient and remainder of n / d; the quotient fits 64 bits because n.hi < d.
  constexpr QuotientRemainder divide(U128 n) const {
    U128 q = add(multiply_64x64(reciprocal_, n.hi), n);
    std::uint64_t quotient = q.hi + 1;
    std::uint64_t remainder = n.lo - quotient * d_;
    if (remainder > q.lo) {
      quotient -= 1;
      remainder += d_;
    }
    if (remainder >= d_) {
      quotient += 1;
      remainder -= d_;
    }
    return {quotient, remainder};
  }

 private:
  // floor((2^128 - 1) / d) - 2^64 is the quotient of (2^128 - 1 - 2^64 d) = (~d, ~0) by d, whose
  // high half ~d is below d; plain long division, run once per divisor at compile time.
  static constexpr std::uint64_t reciprocal_of(std::uint64_t d) {
    std::uint64_t remainder = ~d;
    std::uint64_t quotient = 0;
    for (int bit = 63; bit >= 0; --bit) {
      const bool carry = (remainder >> 63) != 0;
      remainder = (remainder << 1) | 1;  // the next bit of the low half, all ones
      quotient <<= 1;
      if (carry || remainder >= d) {
        remainder -= d;
        quotient |= 1;
      }
    }
    return quotient;
  }

  std::uint64_t d_;
  std::uint64_t reciprocal_;
};

}  // namespace conv
