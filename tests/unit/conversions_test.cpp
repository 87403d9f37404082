#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "conversion/numeric/hardware_binary64.hpp"
#include "conversion/numeric/ieee_formats.hpp"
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

// The two ways of the one product, each taking a factor (1 + fraction units) * 2^exponent, where a
// unit is the factor's last bit, and `half` units are one half of the last bit the product keeps
// for the binary32 answer: the product of 1.0 and the factor drops 29 bits in binary64 and 40 of
// the 64 in integers.
struct OneProductWay {
  const char* name;
  bool available;
  std::uint64_t half;
  std::optional<std::uint32_t> (*product)(std::uint32_t input, std::uint64_t fraction,
                                          int exponent);
};

std::optional<std::uint32_t> in_binary64(std::uint32_t input, std::uint64_t fraction,
                                         int exponent) {
  const auto field = static_cast<std::uint64_t>(conv::Binary64::bias + exponent);
  const double factor = std::bit_cast<double>((field << conv::Binary64::fraction_bits) + fraction);
  const std::optional<float> answer = conv::x87::one_product_in_binary64(from_bits(input), factor);
  if (!answer) return std::nullopt;
  return bits(*answer);
}

std::optional<std::uint32_t> in_integers(std::uint32_t input, std::uint64_t fraction,
                                         int exponent) {
  return conv::x87::one_product_in_integers(input,
                                            {(std::uint64_t{1} << 63) + fraction, exponent, false});
}

class OneProduct : public ::testing::TestWithParam<OneProductWay> {
 protected:
  void SetUp() override {
    if (!GetParam().available) GTEST_SKIP() << "double expressions are evaluated wider here";
  }
};

// With the input 1.0 the product is the factor itself, so the factor sets the dropped bits: within
// 16 units of one half the one product leaves the answer to the two steps, beyond them it rounds.
TEST_P(OneProduct, DeclinesNearAMidpointOnly) {
  const OneProductWay& way = GetParam();
  struct Case {
    std::uint64_t halves;  // the factor's fraction: halves * half + units
    std::int64_t units;
    std::optional<std::uint32_t> answer;
  };
  // 2^24 halves fill the 23 fraction bits of the binary32 answer and its rounding bit.
  constexpr std::uint64_t all_halves = std::uint64_t{1} << 24;
  const Case cases[] = {
      {1, -17, 0x3F800000},          // rounds down
      {1, -16, std::nullopt},        // within 16 units below one half
      {1, 0, std::nullopt},          // an exact tie
      {1, 16, std::nullopt},         // within 16 units above one half
      {1, 17, 0x3F800001},           // rounds up
      {all_halves, -1, 0x40000000},  // every bit set: rounds up into the next binade
      {2, 0, 0x3F800001},            // exact: nothing dropped
  };
  for (const Case& c : cases) {
    const std::uint64_t fraction = c.halves * way.half + static_cast<std::uint64_t>(c.units);
    EXPECT_EQ(way.product(0x3F800000, fraction, 0), c.answer) << std::hex << fraction;
  }
}

TEST_P(OneProduct, LeavesSpecialValuesAndResultsOutsideTheNormalRangeToTheTwoSteps) {
  struct Case {
    std::uint32_t input;
    int factor_exponent;  // the factor is a power of two
    std::optional<std::uint32_t> answer;
  };
  const Case cases[] = {
      {0x00000000, 0, std::nullopt},    // zero
      {0x80000000, 0, std::nullopt},    // minus zero
      {0x00000001, 0, std::nullopt},    // the smallest subnormal
      {0x007FFFFF, 0, std::nullopt},    // the largest subnormal
      {0x7F800000, 0, std::nullopt},    // infinity
      {0xFF800000, 0, std::nullopt},    // minus infinity
      {0x7FC00000, 0, std::nullopt},    // a NaN
      {0x71800000, 30, std::nullopt},   // 2^100 * 2^30: beyond binary32
      {0x0D800000, -30, std::nullopt},  // 2^-100 * 2^-30: subnormal in binary32
      {0x0D800000, -26, 0x00800000},    // 2^-126 is normal
      {0x7F000000, 0, 0x7F000000},      // 2^127 stays
      {0xC0400000, 0, 0xC0400000},      // -3 stays -3
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetParam().product(c.input, 0, c.factor_exponent), c.answer)
        << std::hex << c.input << " times 2^" << std::dec << c.factor_exponent;
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, OneProduct,
                         ::testing::Values(OneProductWay{"binary64", conv::hardware_binary64,
                                                         std::uint64_t{1} << 28, in_binary64},
                                           OneProductWay{"integers", true, std::uint64_t{1} << 39,
                                                         in_integers}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
