// Decimal digits from table look-ups, three per look-up, as byte values 0 to 9 with the first
// digit in the lowest byte (byte_order.hpp stores them in that order), ready to have '0' added to
// every byte at once.
//
// Promise: the digits of the value, leading zeros included, for values below the stated bound.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace conv {

// '0' in every byte.
inline constexpr std::uint64_t ascii_zeros = 0x30303030'30303030;

namespace detail {

inline constexpr auto three_digit_table = [] {
  std::array<std::uint32_t, 1000> digits{};
  for (std::uint32_t i = 0; i < 1000; ++i) {
    digits[i] = i / 100 | (i / 10 % 10) << 8 | (i % 10) << 16;
  }
  return digits;
}();

}  // namespace detail

// v < 1000.
constexpr std::uint64_t three_digit_values(std::uint32_t v) {
  return detail::three_digit_table[v];
}

// v < 10^6.
constexpr std::uint64_t six_digit_values(std::uint32_t v) {
  const std::uint32_t thousands = v / 1000;
  return three_digit_values(thousands) | three_digit_values(v - thousands * 1000) << 24;
}
static_assert(six_digit_values(123456) == 0x06'05'04'03'02'01);

// v < 10^7: the first digit on its own, six from two look-ups.
constexpr std::uint64_t seven_digit_values(std::uint32_t v) {
  const std::uint32_t millions = v / 1'000'000;
  return millions | six_digit_values(v - millions * 1'000'000) << 8;
}
static_assert(seven_digit_values(1234567) == 0x07'06'05'04'03'02'01);

// v < 10^8: the first two digits from the top of one look-up, six from two more.
constexpr std::uint64_t eight_digit_values(std::uint32_t v) {
  const std::uint32_t millions = v / 1'000'000;
  return three_digit_values(millions) >> 8 | six_digit_values(v - millions * 1'000'000) << 16;
}
static_assert(eight_digit_values(12345678) == 0x08'07'06'05'04'03'02'01);

// The text of `count` digit values (1 to 8, as above) without their leading zeros, all but a last
// one: its bytes from the lowest on, for one eight-byte store, and its length. A sentinel bit in
// the last digit's byte stops the count of zero bytes there.
struct DigitText {
  std::uint64_t bytes;
  int length;
};

constexpr DigitText without_leading_zeros(std::uint64_t digits, int count) {
  const int zeros = std::countr_zero(digits | std::uint64_t{1} << (8 * (count - 1))) / 8;
  return {(digits + ascii_zeros) >> (8 * zeros), count - zeros};
}
static_assert(without_leading_zeros(seven_digit_values(4096), 7).length == 4 &&
              (without_leading_zeros(seven_digit_values(4096), 7).bytes & 0xFFFFFFFF) ==
                  0x36'39'30'34);
static_assert(without_leading_zeros(three_digit_values(0), 3).length == 1);

}  // namespace conv
