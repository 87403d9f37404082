/*
 * Checks 128-bit products of 64-bit factors and the division of 128-bit numbers by 64-bit
 * divisors. The portable product is held to known values first, then compared with multiply_64x64
 * on random factors. Division is checked by multiplying back with that portable product, so the
 * division tests rest on the product tests.
 */
#include "conversion/numeric/wide_int.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using conv::Divisor64;
using conv::U128;

constexpr std::uint64_t max64 = ~std::uint64_t{0};
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

struct ProductRow {
  std::uint64_t a, b;
  U128 product;
};

TEST(Multiply64x64, KnownProducts) {
  const ProductRow rows[] = {
      {0, max64, {0, 0}},
      {1, max64, {0, max64}},
      {max64, max64, {max64 - 1, 1}},  // (2^64 - 1)^2 = 2^128 - 2^65 + 1
      {top_bit, 2, {1, 0}},
      {0xFFFFFFFF, 0xFFFFFFFF, {0, 0xFFFFFFFE00000001}},
      {0x100000000, 0x100000000, {1, 0}},
  };
  for (const ProductRow& row : rows) {
    EXPECT_EQ(conv::multiply_64x64_portable(row.a, row.b), row.product) << row.a << " * " << row.b;
    EXPECT_EQ(conv::multiply_64x64(row.a, row.b), row.product) << row.a << " * " << row.b;
  }
}

TEST(Multiply64x64, PortableAgreesWithNative) {
  std::mt19937_64 random(20261223);
  for (int i = 0; i < 1'000'000; ++i) {
    // The random shift, 0 to 63, varies the operands' lengths; unshifted draws would nearly all be
    // close to 64 bits.
    const std::uint64_t a = random() >> (random() % 64), b = random() >> (random() % 64);
    ASSERT_EQ(conv::multiply_64x64_portable(a, b), conv::multiply_64x64(a, b)) << a << " " << b;
  }
}

// Checks q * d + r == n and r < d with the portable product alone, so the check holds on every
// platform, native 128-bit integers or not.
void expect_exact_division(U128 n, const Divisor64& d) {
  const conv::QuotientRemainder qr = d.divide(n);
  // Without this bound, a quotient one too small with a remainder d too large would still multiply
  // back to n.
  ASSERT_LT(qr.remainder, d.value());
  const U128 back =
      conv::add(conv::multiply_64x64_portable(qr.quotient, d.value()), U128{0, qr.remainder});
  ASSERT_EQ(back, n) << "n = " << n.hi << ":" << n.lo << " d = " << d.value();
}

TEST(Divisor64, ReciprocalEdges) {
  // d = 2^63 and d = 2^64 - 1 are the ends of the range; n.hi = d - 1 is the largest dividend.
  for (const std::uint64_t d : {top_bit, top_bit + 1, max64 - 1, max64, 0xA28F5C28F5C28F5C}) {
    const Divisor64 divisor(d);
    expect_exact_division({0, 0}, divisor);
    expect_exact_division({0, max64}, divisor);
    // This is d * 2^64 - 1, so the quotient is 2^64 - 1 and the remainder d - 1, both at their
    // largest.
    expect_exact_division({d - 1, max64}, divisor);
    expect_exact_division({d - 1, 0}, divisor);
    // Exactly d * 2^63: quotient 2^63, remainder 0.
    expect_exact_division({d >> 1, d << 63}, divisor);
  }
}

TEST(Divisor64, RandomDividends) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200'000; ++i) {
    const Divisor64 divisor(random() | top_bit);
    for (int j = 0; j < 10; ++j) {
      // A high word below the divisor keeps the quotient within 64 bits.
      const std::uint64_t hi = random() % divisor.value();
      expect_exact_division({hi, random()}, divisor);
    }
  }
}

TEST(Divisor64, WorksAtCompileTime) {
  constexpr Divisor64 hundred(0xC800000000000000);  // 100 * 2^57
  // The dividend is (d / 2) * 2^64 + 1, hence quotient 2^63 and remainder 1.
  constexpr conv::QuotientRemainder qr = hundred.divide({0x6400000000000000, 1});
  static_assert(qr.quotient == top_bit && qr.remainder == 1);
}

}  // namespace
