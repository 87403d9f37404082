// The powers of five that decimal conversion scales by: 10^q = 5^q * 2^q, and the 2^q is only an
// exponent. The short conversion, the product conversion and the exact one all take their
// factors and divisors here.
//
// Promise: 5^q exactly while it fits 64 bits, and the same shifted up to a set top bit, as a
// divisor with its reciprocal; and for every q of the binary64 range, the leading 128 bits of
// 5^q, truncated (exact, and the same values as above, where 5^q fits them).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "conversion/numeric/wide_int.hpp"

namespace conv {

// The largest power of five below 2^64 is 5^27 = 7450580596923828125.
inline constexpr int max_exact_power_of_five = 27;

constexpr std::uint64_t power_of_five(int q) {
  std::uint64_t p = 1;
  for (int i = 0; i < q; ++i) p *= 5;
  return p;
}

// 5^q for 0 <= q <= max_exact_power_of_five.
inline constexpr auto powers_of_five = [] {
  std::array<std::uint64_t, max_exact_power_of_five + 1> powers{};
  for (int q = 0; q <= max_exact_power_of_five; ++q) {
    powers[static_cast<std::size_t>(q)] = power_of_five(q);
  }
  return powers;
}();

// 5^q shifted up until its top bit is set, as a divisor: 5^q = divisor.value() * 2^-shift.
struct ScaledPowerOfFive {
  Divisor64 divisor;
  int shift;
};

namespace detail {

constexpr ScaledPowerOfFive scaled_power_of_five(int q) {
  const std::uint64_t p = power_of_five(q);
  const int shift = std::countl_zero(p);
  return {Divisor64(p << shift), shift};
}

template <std::size_t... q>
constexpr std::array<ScaledPowerOfFive, sizeof...(q)> make_scaled_powers_of_five(
    std::index_sequence<q...>) {
  return {scaled_power_of_five(static_cast<int>(q))...};
}

}  // namespace detail

// The divisors 5^q for 0 <= q <= max_exact_power_of_five.
inline constexpr auto scaled_powers_of_five = detail::make_scaled_powers_of_five(
    std::make_index_sequence<std::size_t{max_exact_power_of_five} + 1>{});

// The leading 128 bits of 5^q for min_tabled_power_of_five <= q <= max_tabled_power_of_five:
// 5^q = (bits + d) * 2^power_of_five_exponent(q) with bits in [2^127, 2^128) and 0 <= d < 1, and
// d = 0 where 5^q has at most 128 significant bits (0 <= q <= 55). Below 10^-342 and from 10^309
// on, every w * 10^q with w < 2^64 is beyond the binary64 range, so no other q is needed.
inline constexpr int min_tabled_power_of_five = -342;
inline constexpr int max_tabled_power_of_five = 308;
extern const std::array<U128, max_tabled_power_of_five - min_tabled_power_of_five + 1>
    tabled_powers_of_five;

inline const U128& power_of_five_128(int q) {
  return tabled_powers_of_five[static_cast<std::size_t>(q - min_tabled_power_of_five)];
}

// floor(q * log2 5) - 127: 2^127 <= 5^q * 2^-exponent < 2^128. 152170 / 2^16 is log2 5 to within
// 2 * 10^-6, close enough over the tabled range (powers_of_five.cpp checks every q).
constexpr int power_of_five_exponent(int q) {
  return ((q * 152170) >> 16) - 127;
}

}  // namespace conv
