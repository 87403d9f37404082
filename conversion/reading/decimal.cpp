#include "conversion/reading/decimal.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/numeric/wide_int.hpp"
#include "conversion/reading/decimal_big_unsigned.hpp"
#include "conversion/reading/decimal_product.hpp"
#include "conversion/reading/powers_of_five.hpp"
#include "conversion/reading/short_decimal.hpp"

namespace conv {
namespace {

constexpr int max_small_power = max_exact_power_of_five;

// The binary64 nearest to x (ties to even).
std::uint64_t round_to_binary64(LeadingBits x) {
  const int top = x.top_bit_exponent();
  if (top > Binary64::max_exponent) return Binary64::infinity;
  if (top >= Binary64::min_exponent) {
    // 53 significant bits.
    const std::uint64_t bits =
        pack<Binary64>(top, shift_right_rounded(x.significand, 11, x.truncated));
    return bits < Binary64::infinity ? bits : Binary64::infinity;
  }
  // Subnormal: the last bit is worth 2^-1074 and the biased exponent field is zero (it becomes
  // one by itself when rounding reaches 2^-1022).
  const int shift = 11 + (Binary64::min_exponent - top);
  if (shift > 64) return 0;  // x < 2^-1075, below half the smallest subnormal
  return shift_right_rounded(x.significand, shift, x.truncated);
}

// The range where a number 0.d1 d2 ... * 10^point needs converting: from 10^309 on it is beyond
// the largest binary64, and below 10^-324 it is less than half the smallest subnormal.
constexpr int largest_point = 309;
constexpr int smallest_point = -323;

// d * 10^e for e >= 0 and d * 10^e < 10^largest_point; the 2^e goes to the exponent.
LeadingBits scaled_up(BigUnsigned& d, int e) {
  static_assert(largest_point * 3322 / 1000 + 1 <= 64 * BigUnsigned::capacity);  // log2 10 < 3.322
  for (int left = e; left > 0; left -= max_small_power) {
    d.multiply_add(power_of_five(left < max_small_power ? left : max_small_power), 0);
  }
  LeadingBits result = d.leading_bits();
  result.lowest_bit_exponent += e;
  return result;
}

// How many divisions by at most 5^27 make one by 5^k.
constexpr int divisions(int k) {
  return (k + max_small_power - 1) / max_small_power;
}

// d * 10^-k for k >= 1.
//
// d * 10^-k = floor(d * 2^s / P) * 2^(t - k - s) plus a fraction, where P is a product of c
// divisors 5^j * 2^t_j (t = sum of t_j), each below 2^64, and s makes the quotient at least 2^63:
// d >= 2^(bits - 1), so d * 2^s >= 2^(64c + 63) > P * 2^63. Floor divisions compose, and the
// overall remainder is zero only if every step's is. d * 2^s has max(bits(d), 64c + 64) bits.
LeadingBits scaled_down(BigUnsigned& d, int k) {
  const int wanted = 64 * divisions(k) + 64 - d.bit_length();
  const int s = wanted > 0 ? wanted : 0;
  d.shift_left(s);
  bool truncated = false;
  int t = 0;
  for (int left = k; left > 0; left -= max_small_power) {
    const ScaledPowerOfFive& divisor = scaled_powers_of_five[static_cast<std::size_t>(
        left < max_small_power ? left : max_small_power)];
    truncated = d.divide(divisor.divisor) || truncated;
    t += divisor.shift;
  }
  LeadingBits result = d.leading_bits();
  result.lowest_bit_exponent += t - k - s;
  result.truncated = result.truncated || truncated;
  return result;
}

}  // namespace

std::uint64_t short_decimal_to_binary64(std::uint64_t n, int q) {
  return n == 0 ? 0 : round_to_binary64(short_decimal_leading_bits(n, q));
}

std::uint64_t Decimal::binary64_bits() const {
  if (significant_ == 0) return 0;
  // |point_|, |exponent_| <= count_limit, so the sum cannot overflow.
  const std::int64_t point = point_ + (exponent_negative_ ? -exponent_ : exponent_);
  // The number lies in [10^(point - 1), 10^point).
  if (point > largest_point) return Binary64::infinity;
  if (point < smallest_point) return 0;

  // The quick cases, from the leading digits: exactly by the short conversion where it reaches,
  // by one product elsewhere. With more digits than those, the number lies in
  // [leading, leading + 1) * 10^q, and where both ends round alike, so does it.
  if (significant_ <= leading_digits) {
    const std::int64_t q = point - significant_;  // within the range checked above, less 19
    if (q >= -max_small_power && q <= max_small_power) {
      return short_decimal_to_binary64(leading_, static_cast<int>(q));
    }
    if (const std::optional<std::uint64_t> bits =
            decimal_product_to_binary64(leading_, static_cast<int>(q))) {
      return *bits;
    }
  } else {
    const int q = static_cast<int>(point) - leading_digits;
    if (const std::optional<std::uint64_t> bits = decimal_interval_to_binary64(leading_, q)) {
      return *bits;
    }
  }

  return exact_binary64_bits();
}

std::uint64_t Decimal::exact_binary64_bits() const {
  if (significant_ == 0) return 0;
  const std::int64_t point = point_ + (exponent_negative_ ? -exponent_ : exponent_);
  if (point > largest_point) return Binary64::infinity;
  if (point < smallest_point) return 0;

  // The number is D * 10^e, plus less than 10^e when digits were dropped, with D the stored
  // digits without their trailing zeros.
  int count = significant_ < stored_digits ? static_cast<int>(significant_) : stored_digits;
  while (digits_[count - 1] == 0) --count;  // d1 is not zero
  const int e = static_cast<int>(point) - count;
  if (count <= leading_digits && !dropped_nonzero_ && e >= -max_small_power &&
      e <= max_small_power) {
    std::uint64_t n = 0;
    for (int i = 0; i < count; ++i) n = n * 10 + digits_[i];
    return short_decimal_to_binary64(n, e);
  }

  BigUnsigned d;
  for (int i = 0; i < count;) {
    // As many digits at a time as always fit one limb.
    std::uint64_t chunk = 0;
    std::uint64_t scale = 1;
    for (int j = 0; j < leading_digits && i < count; ++j, ++i) {
      chunk = chunk * 10 + digits_[i];
      scale *= 10;
    }
    d.multiply_add(scale, chunk);
  }
  // Here d < 10^stored_digits and -e <= stored_digits - smallest_point; log2 10 < 3.322.
  static_assert(stored_digits * 3322 / 1000 + 1 <= 64 * BigUnsigned::capacity);
  static_assert(64 * divisions(stored_digits - smallest_point) + 64 <= 64 * BigUnsigned::capacity);
  LeadingBits result = e >= 0 ? scaled_up(d, e) : scaled_down(d, -e);
  result.truncated = result.truncated || dropped_nonzero_;
  return round_to_binary64(result);
}

std::uint32_t binary64_to_binary32(std::uint64_t bits) {
  const bool negative = (bits & Binary64::sign_bit) != 0;
  const std::uint64_t fraction = bits & Binary64::fraction_mask;
  if (Binary64::field(bits) == Binary64::max_field) {
    if (fraction == 0) return with_sign<Binary32>(Binary32::infinity, negative);
    // NaN: the top 23 payload bits stay, and the quiet bit is set.
    return with_sign<Binary32>(
        Binary32::infinity | Binary32::quiet_bit |
            static_cast<std::uint32_t>(fraction >>
                                       (Binary64::fraction_bits - Binary32::fraction_bits)),
        negative);
  }
  if ((bits & Binary64::magnitude_mask) == 0) return with_sign<Binary32>(0, negative);
  const LeadingBits x = normalize(unpack<Binary64>(bits));
  return with_sign<Binary32>(round_to_binary32(x.significand, x.top_bit_exponent(), x.truncated),
                             negative);
}

}  // namespace conv
