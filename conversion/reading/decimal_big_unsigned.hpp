// A natural number of a bounded number of bits, for the exact conversion of long or far-scaled
// decimal numbers: built from digits, multiplied and divided by single 64-bit limbs, and read
// back as its leading 64 bits.
//
// Promise: every operation is exact. The capacity is fixed; the caller keeps the numbers within
// it (the conversion derives its bound next to its use).
#pragma once

#include <bit>
#include <cstdint>

#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/numeric/wide_int.hpp"

namespace conv {

class BigUnsigned {
 public:
  static constexpr int capacity = 48;  // limbs of 64 bits

  // *this = *this * factor + addend.
  void multiply_add(std::uint64_t factor, std::uint64_t addend) {
    std::uint64_t carry = addend;
    for (int i = 0; i < size_; ++i) {
      const U128 product = add(multiply_64x64(limbs_[i], factor), U128{0, carry});
      limbs_[i] = product.lo;
      carry = product.hi;
    }
    if (carry != 0) limbs_[size_++] = carry;
  }

  void shift_left(int bits) {
    if (size_ == 0) return;
    const int limb_shift = bits / 64;
    const int bit_shift = bits % 64;
    int top = size_ + limb_shift;
    limbs_[top] = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      if (bit_shift != 0) limbs_[i + limb_shift + 1] |= limbs_[i] >> (64 - bit_shift);
      limbs_[i + limb_shift] = limbs_[i] << bit_shift;
    }
    for (int i = 0; i < limb_shift; ++i) limbs_[i] = 0;
    size_ = limbs_[top] != 0 ? top + 1 : top;
  }

  // *this = floor(*this / divisor); returns whether the remainder was nonzero.
  bool divide(const Divisor64& divisor) {
    std::uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const QuotientRemainder qr = divisor.divide(U128{remainder, limbs_[i]});
      limbs_[i] = qr.quotient;
      remainder = qr.remainder;
    }
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
    return remainder != 0;
  }

  int bit_length() const {
    return size_ == 0 ? 0 : 64 * size_ - std::countl_zero(limbs_[size_ - 1]);
  }

  // The leading 64 bits of a nonzero number.
  LeadingBits leading_bits() const {
    const int length = bit_length();
    if (length <= 64) return {limbs_[0] << (64 - length), length - 64, false};
    const int low = length - 64;  // the lowest bit position of the leading 64 bits
    const int limb = low / 64;
    const int bit = low % 64;
    std::uint64_t m = limbs_[limb] >> bit;
    if (bit != 0) m |= limbs_[limb + 1] << (64 - bit);
    bool truncated = bit != 0 && (limbs_[limb] << (64 - bit)) != 0;
    for (int i = 0; i < limb && !truncated; ++i) truncated = limbs_[i] != 0;
    return {m, low, truncated};
  }

 private:
  int size_ = 0;  // limbs in use; the top one is nonzero
  std::uint64_t limbs_[capacity] = {};
};

}  // namespace conv
