#include "conversion/x87/extended.hpp"

#include "conversion/x87/length_constants.hpp"
#include "tests/x87_reference.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

using conv::x87::Extended;

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

bool same(Extended a, Extended b) {
  return a.significand == b.significand && a.top_bit_exponent == b.top_bit_exponent &&
         a.negative == b.negative;
}

struct BinaryRow {
  Extended a, b, expected;
};

// Products whose dropped half is exactly one half, and its neighbours: ties go to the even
// significand. 1.5 * (1 + k 2^-63) = 1.5 + 1.5 k ulp.
TEST(ExtendedMultiply, RoundToEven) {
  const Extended one_and_half{3 * (top_bit >> 1), 0, false};
  const BinaryRow rows[] = {
      {one_and_half, {top_bit + 1, 0, false}, {3 * (top_bit >> 1) + 2, 0, false}},  // 1.5 up
      {one_and_half, {top_bit + 3, 0, false}, {3 * (top_bit >> 1) + 4, 0, false}},  // 4.5 down
      {one_and_half, {top_bit + 2, 0, false}, {3 * (top_bit >> 1) + 3, 0, false}},  // exact
      // (2 - 2^-63)^2 = 4 - 2^-61 + 2^-126 rounds to 4 - 2^-61: below the half of the new ulp.
      {{~std::uint64_t{0}, 0, false},
       {~std::uint64_t{0}, 0, true},
       {~std::uint64_t{0} - 1, 1, true}},
  };
  for (const BinaryRow& row : rows) {
    const Extended got = conv::x87::multiply(row.a, row.b);
    EXPECT_TRUE(same(got, row.expected))
        << std::hex << got.significand << " e" << got.top_bit_exponent;
  }
}

TEST(ExtendedDivide, CarriesAndExactQuotients) {
  const conv::x87::ExtendedDivisor three{conv::Divisor64(3 * (top_bit >> 1)), 1, false};  // 3.0
  // 3 / 3 = 1 exactly; 6 / 3 = 2; 1 / 3 = 0.0101..., rounded up at the 64th bit (the rest is 2/3).
  EXPECT_TRUE(same(conv::x87::divide({3 * (top_bit >> 1), 1, false}, three), {top_bit, 0, false}));
  EXPECT_TRUE(same(conv::x87::divide({3 * (top_bit >> 1), 2, true}, three), {top_bit, 1, true}));
  EXPECT_TRUE(same(conv::x87::divide({top_bit, 0, false}, three), {0xAAAAAAAAAAAAAAAB, -2, false}));
}

struct Binary32Row {
  Extended value;
  std::uint32_t bits;
};

TEST(RoundToBinary32, NormalSubnormalAndOverflow) {
  constexpr std::uint64_t half_ulp24 = std::uint64_t{1} << 39;  // half of 2^-23 at [1, 2)
  const Binary32Row rows[] = {
      {{top_bit, 0, false}, 0x3F800000},                   // 1
      {{top_bit + half_ulp24, 0, false}, 0x3F800000},      // 1 + 2^-24: tie, stays even
      {{top_bit + 3 * half_ulp24, 0, false}, 0x3F800002},  // 1 + 3 2^-24: tie, up to even
      {{top_bit + half_ulp24 + 1, 0, false}, 0x3F800001},  // just above the tie
      {{~std::uint64_t{0}, 0, false}, 0x40000000},         // carry into the exponent
      {{~std::uint64_t{0}, 127, false}, 0x7F800000},       // carry past the largest
      {{0xFFFFFF0000000000, 127, true}, 0xFF7FFFFF},       // -FLT_MAX
      {{0xFFFFFF7FFFFFFFFF, 127, false}, 0x7F7FFFFF},      // just below the overflow tie
      {{0xFFFFFF8000000000, 127, false}, 0x7F800000},      // 2^128 - 2^103: tie to "even"
      {{top_bit, 128, false}, 0x7F800000},                 // 2^128
      {{top_bit, -126, false}, 0x00800000},                // smallest normal
      {{~std::uint64_t{0}, -127, false}, 0x00800000},      // rounds up into the normals
      {{top_bit, -149, false}, 0x00000001},                // smallest subnormal
      {{top_bit, -150, false}, 0x00000000},                // 2^-150: tie, to zero
      {{top_bit + 1, -150, true}, 0x80000001},             // just above the tie
      {{3 * (top_bit >> 1), -149, false}, 0x00000002},     // 3 2^-150: tie, up to 2
      {{~std::uint64_t{0}, -151, false}, 0x00000000},      // below 2^-150
      {{top_bit, -1000, true}, 0x80000000},                // far below: signed zero
  };
  for (const Binary32Row& row : rows) {
    EXPECT_EQ(conv::x87::round_to_binary32(row.value), row.bits)
        << std::hex << row.value.significand << " e" << std::dec << row.value.top_bit_exponent;
  }
}

TEST(ExtendedFromBinary, ExactForNormalsAndSubnormals) {
  EXPECT_TRUE(same(conv::x87::extended_from_binary32(0x3F800000), {top_bit, 0, false}));
  EXPECT_TRUE(same(conv::x87::extended_from_binary32(0x00000001), {top_bit, -149, false}));
  EXPECT_TRUE(
      same(conv::x87::extended_from_binary32(0x80000003), {3 * (top_bit >> 1), -148, true}));
  EXPECT_TRUE(
      same(conv::x87::extended_from_binary64(0x4059000000000000), {0xC800000000000000, 6, false}));
  EXPECT_TRUE(same(conv::x87::extended_from_binary64(0x0000000000000001), {top_bit, -1074, false}));
  // Every binary32 survives the way there and back.
  for (std::uint32_t bits = 1; bits < 0x7F800000; bits += 0x1357) {
    ASSERT_EQ(conv::x87::round_to_binary32(conv::x87::extended_from_binary32(bits)), bits);
  }
}

// in_extended_format decodes normal inputs on a branch of its own; with an operation that changes
// nothing, every input, normal or subnormal, either sign, must come back as it went in.
TEST(ApplyExtended, IdentityKeepsEveryFiniteValue) {
  const auto identity = [](conv::x87::Extended x) { return x; };
  for (std::uint32_t bits = 0; bits < 0x7F800000; bits += 0x0F1D) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const float x = std::bit_cast<float>(bits | sign);
      ASSERT_EQ(std::bit_cast<std::uint32_t>(conv::x87::in_extended_format(x, identity)),
                bits | sign)
          << std::hex << (bits | sign);
    }
  }
  for (const std::uint32_t bits : {0x00000001u, 0x007FFFFFu, 0x00800000u, 0x7F7FFFFFu}) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(
                  conv::x87::in_extended_format(std::bit_cast<float>(bits), identity)),
              bits);
  }
}

// The x87 unit, where the compiler's long double is that format, is the reference for random
// operands over the whole exponent range the conversions can reach.
class AgainstX87 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hardware_x87::extended_available()) {
      GTEST_SKIP() << "long double is not the x87 extended format rounding to 64 bits here";
    }
  }

  static long double to_long_double(Extended x) {
    // Exact: 64 bits fit, and scaling by a power of two stays inside the exponent range.
    const long double value =
        std::ldexp(static_cast<long double>(x.significand), x.top_bit_exponent - 63);
    return x.negative ? -value : value;
  }

  static Extended random_extended(std::mt19937_64& random) {
    // Half of the significands have few bits set, where exact ties and carries are common.
    std::uint64_t significand = random();
    if (random() % 2 != 0) significand &= random() & random() & random();
    return {significand | top_bit, static_cast<std::int32_t>(random() % 200) - 100,
            random() % 2 != 0};
  }
};

TEST_F(AgainstX87, MultiplyAndDivide) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 2'000'000; ++i) {
    const Extended a = random_extended(random), b = random_extended(random);
    const conv::x87::ExtendedDivisor divisor{conv::Divisor64(b.significand), b.top_bit_exponent,
                                             b.negative};
    volatile long double product = to_long_double(a) * to_long_double(b);
    volatile long double quotient = to_long_double(a) / to_long_double(b);
    ASSERT_EQ(to_long_double(conv::x87::multiply(a, b)), product)
        << std::hex << a.significand << " " << b.significand;
    ASSERT_EQ(to_long_double(conv::x87::divide(a, divisor)), quotient)
        << std::hex << a.significand << " " << b.significand;
    const long double narrow = product;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(narrow)),
              conv::x87::round_to_binary32(conv::x87::multiply(a, b)));
  }
}

}  // namespace
