#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>

#include "conversion/numeric/hardware_binary64.hpp"
#include "conversion/x87/length_constants.hpp"
#include "conversion/x87/one_product_in_binary64.hpp"
#include "conversion/x87/one_product_in_integers.hpp"
#include "tesk/mils_to_millimetres.hpp"
#include "tests/support.hpp"
#include "tests/x87_reference.hpp"
#include "varu/millimetres_to_mils.hpp"

namespace {

using support::bits;
using support::from_bits;

struct Row {
  std::uint32_t input;   // binary32 bit pattern of the value read
  std::uint32_t answer;  // binary32 bit pattern of the answer
};

void expect_rows(float (*convert)(float), const Row* begin, const Row* end) {
  for (const Row* row = begin; row != end; ++row) {
    EXPECT_EQ(bits(convert(from_bits(row->input))), row->answer)
        << std::hex << "input 0x" << row->input << " (" << from_bits(row->input) << ")";
  }
}

// Published answers: 1000 mils are 25.399999618530273 mm in binary32 (0x41CB3333).
TEST(MilsToMillimetres, PublishedAnswers) {
  const Row rows[] = {
      {0x3F800000, 0x3CD013A9},  // 1 -> 0.0254
      {0x447A0000, 0x41CB3333},  // 1000 -> 25.399999618530273
      {0x421D7AE1, 0x3F7FFFDE},  // 39.37 -> 0.999998
      {0xC0A00000, 0xBE020C4A},  // -5 -> -0.127
      {0x7F800000, 0x7F800000},  // infinity stays infinity
      {0xFF800000, 0xFF800000},  // and -infinity stays -infinity
      {0x80000000, 0x80000000},  // -0 stays -0
      {0x7F7FFFFF, 0x7CD013A8},  // the largest finite value stays finite
  };
  expect_rows(tesk::mils_to_millimetres, std::begin(rows), std::end(rows));
}

TEST(MillimetresToMils, PublishedAnswers) {
  const Row rows[] = {
      {0x3F800000, 0x421D7AF6},  // 1 -> 39.370079
      {0x41CB3333, 0x447A0000},  // 25.4 (as read) -> exactly 1000
      {0x414B3333, 0x43FA0000},  // 12.7 -> exactly 500
      {0x42C80000, 0x45761020},  // 100 -> 3937.0078125, a tie at six decimals
      {0x420B999A, 0x44ABC081},  // 34.9 -> 1374.0157470703125 (not ...869140625)
      {0x7CF0BDC2, 0x7F800000},  // 1e37 -> beyond binary32: infinity
  };
  expect_rows(varu::millimetres_to_mils, std::begin(rows), std::end(rows));
}

// Intermediates held in binary64 give other answers for these inputs; the extended format does
// not. In tesk it happens only where the answer is subnormal.
TEST(Conversions, DifferFromDoubleIntermediates) {
  const Row varu_rows[] = {
      {0x420B999A, 0x44ABC081},  // 34.9: double intermediates give 0x44ABC082
      {0x40388312, 0x42E30203},  // 2.883: double intermediates give 0x42E30204
  };
  expect_rows(varu::millimetres_to_mils, std::begin(varu_rows), std::end(varu_rows));
  const Row tesk_rows[] = {
      {0x00001D4C, 0x000000BF},  // double intermediates give 0x000000BE
  };
  expect_rows(tesk::mils_to_millimetres, std::begin(tesk_rows), std::end(tesk_rows));
}

TEST(Conversions, NaNComesBackQuiet) {
  EXPECT_EQ(bits(tesk::mils_to_millimetres(from_bits(0x7F800001))), 0x7FC00001u);
  EXPECT_EQ(bits(varu::millimetres_to_mils(from_bits(0xFFC12345))), 0xFFC12345u);
}

// The x87 unit is the reference where long double is that format; every bit pattern class
// (subnormal, normal, near overflow) is reached by uniform random bit patterns.
TEST(Conversions, AgreeWithX87OnRandomInputs) {
  if (!hardware_x87::extended_available()) {
    GTEST_SKIP() << "long double is not the x87 extended format rounding to 64 bits here";
  }
  std::mt19937 random(1);
  for (int i = 0; i < 10'000'000; ++i) {
    const float x = from_bits(random());
    ASSERT_EQ(bits(tesk::mils_to_millimetres(x)), bits(hardware_x87::mils_to_millimetres(x)))
        << std::hex << bits(x);
    ASSERT_EQ(bits(varu::millimetres_to_mils(x)), bits(hardware_x87::millimetres_to_mils(x)))
        << std::hex << bits(x);
  }
}

// Each one-product way against the two steps it stands in for, and the conversions as the programs
// run them: random bit patterns of every class, and lengths of the kind people convert (thousandths
// up to 10^7, and their neighbours). The binary64 way runs where double arithmetic is binary64.
TEST(Conversions, OneProductAgreesWithTheTwoSteps) {
  std::mt19937 random(4);
  for (int i = 0; i < 4'000'000; ++i) {
    std::uint32_t input = random();
    if (i % 2 == 0) input = bits(static_cast<float>(random() % 10'000'001) / 1000.0f) + i % 3 - 1;
    const float x = from_bits(input);
    const float tesk_steps = tesk::mils_to_millimetres_in_steps(x);
    const float varu_steps = varu::millimetres_to_mils_in_steps(x);
    ASSERT_EQ(bits(tesk::mils_to_millimetres(x)), bits(tesk_steps)) << std::hex << input;
    ASSERT_EQ(bits(varu::millimetres_to_mils(x)), bits(varu_steps)) << std::hex << input;
    if (const auto quick =
            conv::x87::one_product_in_integers(input, conv::x87::millimetres_per_mil)) {
      ASSERT_EQ(*quick, bits(tesk_steps)) << std::hex << input;
    }
    if (const auto quick =
            conv::x87::one_product_in_integers(input, conv::x87::mils_per_millimetre)) {
      ASSERT_EQ(*quick, bits(varu_steps)) << std::hex << input;
    }
    if constexpr (conv::hardware_binary64) {
      if (const auto quick =
              conv::x87::one_product_in_binary64(x, conv::x87::millimetres_per_mil_binary64)) {
        ASSERT_EQ(bits(*quick), bits(tesk_steps)) << std::hex << input;
      }
      if (const auto quick =
              conv::x87::one_product_in_binary64(x, conv::x87::mils_per_millimetre_binary64)) {
        ASSERT_EQ(bits(*quick), bits(varu_steps)) << std::hex << input;
      }
    }
  }
}

// With the input 1.0 the product is the factor itself, so the factor sets the 29 dropped bits:
// within 16 units of one half the binary64 product leaves the answer to the two steps, beyond them
// it rounds.
TEST(OneProductInBinary64, DeclinesNearAMidpointOnly) {
  if (!conv::hardware_binary64) GTEST_SKIP() << "double expressions are evaluated wider here";
  constexpr std::uint64_t one = 0x3FF0000000000000;
  constexpr std::uint64_t half = std::uint64_t{1} << 28;
  struct Case {
    std::uint64_t factor;
    std::optional<std::uint32_t> answer;
  };
  const Case cases[] = {
      {one + half - 17, 0x3F800000},     // rounds down
      {one + half - 16, std::nullopt},   // within 16 units below one half
      {one + half, std::nullopt},        // an exact tie
      {one + half + 16, std::nullopt},   // within 16 units above one half
      {one + half + 17, 0x3F800001},     // rounds up
      {0x3FFFFFFFFFFFFFFF, 0x40000000},  // rounds up into the next binade
      {one + (half << 1), 0x3F800001},   // exact: nothing dropped
  };
  for (const Case& c : cases) {
    const std::optional<float> got =
        conv::x87::one_product_in_binary64(1.0f, std::bit_cast<double>(c.factor));
    ASSERT_EQ(got.has_value(), c.answer.has_value()) << std::hex << c.factor;
    if (got) {
      EXPECT_EQ(bits(*got), *c.answer) << std::hex << c.factor;
    }
  }
}

TEST(OneProductInBinary64, LeavesSpecialValuesAndResultsOutsideTheNormalRangeToTheTwoSteps) {
  if (!conv::hardware_binary64) GTEST_SKIP() << "double expressions are evaluated wider here";
  for (const std::uint32_t input :
       {0x00000000u, 0x80000000u, 0x00000001u, 0x7F800000u, 0xFF800000u, 0x7FC00000u}) {
    EXPECT_FALSE(conv::x87::one_product_in_binary64(from_bits(input), 1.0)) << std::hex << input;
  }
  EXPECT_FALSE(conv::x87::one_product_in_binary64(0x1p100f, 0x1p30));  // 2^130: beyond binary32
  EXPECT_FALSE(
      conv::x87::one_product_in_binary64(0x1p-100f, 0x1p-30));  // 2^-130: subnormal in binary32
  EXPECT_EQ(bits(*conv::x87::one_product_in_binary64(0x1p-100f, 0x1p-26)),
            0x00800000u);  // 2^-126 is normal
  EXPECT_EQ(bits(*conv::x87::one_product_in_binary64(-3.0f, 1.0)), 0xC0400000u);  // -3 stays -3
}

// With the input 1.0 the 64 bits of the product are the factor's own, so the factor sets the 40
// dropped bits: within 16 units of one half the one product leaves the answer to the two steps,
// beyond them it rounds.
TEST(OneProductInIntegers, DeclinesNearAMidpointOnly) {
  constexpr std::uint64_t top = std::uint64_t{1} << 63;
  constexpr std::uint64_t half = std::uint64_t{1} << 39;
  struct Case {
    std::uint64_t factor;
    bool certain;
    std::uint32_t answer;
  };
  const Case cases[] = {
      {top + half - 17, true, 0x3F800000},    // rounds down
      {top + half - 16, false, 0},            // within 16 units below one half
      {top + half, false, 0},                 // an exact tie
      {top + half + 16, false, 0},            // within 16 units above one half
      {top + half + 17, true, 0x3F800001},    // rounds up
      {~std::uint64_t{0}, true, 0x40000000},  // rounds up into the next binade
      {top + (half << 1), true, 0x3F800001},  // exact: nothing dropped
  };
  for (const Case& c : cases) {
    const std::optional<std::uint32_t> got =
        conv::x87::one_product_in_integers(0x3F800000, {c.factor, 0, false});
    EXPECT_EQ(got.has_value(), c.certain) << std::hex << c.factor;
    if (c.certain) {
      EXPECT_EQ(got, c.answer) << std::hex << c.factor;
    }
  }
}

TEST(OneProductInIntegers, LeavesSpecialValuesAndResultsOutsideTheNormalRangeToTheTwoSteps) {
  const conv::x87::Extended one{std::uint64_t{1} << 63, 0, false};
  const conv::x87::Extended two_to_100{std::uint64_t{1} << 63, 100, false};
  const conv::x87::Extended two_to_minus_100{std::uint64_t{1} << 63, -100, false};
  for (const std::uint32_t input : {0x00000000u, 0x80000000u, 0x00000001u, 0x007FFFFFu, 0x7F800000u,
                                    0xFF800000u, 0x7FC00000u}) {
    EXPECT_FALSE(conv::x87::one_product_in_integers(input, one)) << std::hex << input;
  }
  EXPECT_FALSE(conv::x87::one_product_in_integers(0x60000000, two_to_100));        // 2^65 * 2^100
  EXPECT_FALSE(conv::x87::one_product_in_integers(0x20000000, two_to_minus_100));  // 2^-63 * 2^-100
  EXPECT_EQ(conv::x87::one_product_in_integers(0xC0400000, one), 0xC0400000u);     // -3 stays -3
}

}  // namespace
