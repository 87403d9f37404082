#include "conversion/reading/powers_of_five.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace conv {
namespace {

// A natural number of up to 36 limbs of 32 bits: only what building the table needs, at compile
// time, in few enough steps for the compilers' limits there.
struct Natural {
  static constexpr int limbs = 36;
  std::array<std::uint32_t, limbs> limb{};

  constexpr void multiply_by_five() {
    std::uint64_t carry = 0;
    for (std::uint32_t& l : limb) {
      const std::uint64_t product = std::uint64_t{l} * 5 + carry;
      l = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
  }
  // Floor division; floors compose: floor(floor(a / b) / c) = floor(a / (b * c)).
  constexpr void divide_by_five() {
    std::uint64_t remainder = 0;
    for (int i = limbs - 1; i >= 0; --i) {
      const std::uint64_t dividend = (remainder << 32) | limb[static_cast<std::size_t>(i)];
      limb[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(dividend / 5);
      remainder = dividend % 5;
    }
  }
  constexpr int bit_length() const {
    for (int i = limbs - 1; i >= 0; --i) {
      const std::uint32_t l = limb[static_cast<std::size_t>(i)];
      if (l != 0) return 32 * i + 32 - std::countl_zero(l);
    }
    return 0;
  }
  // Bits [from, from + 32) as one limb; bits below 0 read as zero.
  constexpr std::uint32_t bits_from(int from) const {
    const auto part = [this](int i) -> std::uint64_t {
      return i >= 0 && i < limbs ? limb[static_cast<std::size_t>(i)] : 0;
    };
    if (from < 0) return from <= -32 ? 0 : static_cast<std::uint32_t>(part(0) << -from);
    const int index = from / 32;
    const int shift = from % 32;
    return static_cast<std::uint32_t>(((part(index + 1) << 32) | part(index)) >> shift);
  }
  // The leading 128 bits, truncated, and the power of two of their unit.
  constexpr std::pair<U128, int> leading_128() const {
    const int low = bit_length() - 128;
    const auto word = [&](int from) {
      return (std::uint64_t{bits_from(from + 32)} << 32) | bits_from(from);
    };
    return {{word(low + 64), word(low)}, low};
  }
};

// 2^1120, enough above 5^342 (795 bits) that its quotient by it keeps more than 128 bits.
constexpr int reciprocal_scale = 1120;

constexpr std::size_t table_size = max_tabled_power_of_five - min_tabled_power_of_five + 1;

struct Table {
  std::array<U128, table_size> bits;
  bool exponents_agree;  // every entry's exponent is power_of_five_exponent(q)
};

constexpr Table build() {
  Table table{};
  table.exponents_agree = true;
  const auto put = [&table](int q, std::pair<U128, int> entry) {
    table.bits[static_cast<std::size_t>(q - min_tabled_power_of_five)] = entry.first;
    table.exponents_agree = table.exponents_agree && entry.second == power_of_five_exponent(q);
  };
  // 5^q, exactly, for q >= 0: its leading bits are truncated, 5^q = (bits + d) * 2^low.
  Natural power;
  power.limb[0] = 1;
  for (int q = 0; q <= max_tabled_power_of_five; ++q) {
    put(q, power.leading_128());
    power.multiply_by_five();
  }
  // floor(2^1120 / 5^k) for k >= 1: its leading 128 bits are floor(2^(1120 - low) / 5^k), the
  // truncated leading bits of 5^-k, whose unit is then 2^(low - 1120).
  Natural reciprocal;
  reciprocal.limb[reciprocal_scale / 32] = 1u << (reciprocal_scale % 32);
  for (int k = 1; k <= -min_tabled_power_of_five; ++k) {
    reciprocal.divide_by_five();
    const auto [bits, low] = reciprocal.leading_128();
    put(-k, {bits, low - reciprocal_scale});
  }
  return table;
}

constexpr Table table = build();
static_assert(table.exponents_agree);

// The exact powers below 2^64 are the same values as the leading bits, with nothing below them.
constexpr bool exact_powers_agree() {
  for (int q = 0; q <= max_exact_power_of_five; ++q) {
    const U128 entry = table.bits[static_cast<std::size_t>(q - min_tabled_power_of_five)];
    const ScaledPowerOfFive& scaled = scaled_powers_of_five[static_cast<std::size_t>(q)];
    if (entry.hi != scaled.divisor.value() || entry.lo != 0) return false;
    if (scaled.divisor.value() >> scaled.shift != powers_of_five[static_cast<std::size_t>(q)]) {
      return false;
    }
  }
  return true;
}
static_assert(exact_powers_agree());

}  // namespace

const std::array<U128, table_size> tabled_powers_of_five = table.bits;

}  // namespace conv
