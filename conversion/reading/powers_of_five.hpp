// The powers of five that decimal conversion scales by: 10^q = 5^q * 2^q, and the 2^q is only an
// exponent. Both the short conversion and the exact one take their factors and divisors here.
//
// Promise: every value is exact: 5^q itself while it fits 64 bits, and the same shifted up to a
// set top bit, as a divisor with its reciprocal.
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

}  // namespace conv
