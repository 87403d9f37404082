#include "conversion/writing/answer_text.hpp"

#include "tests/support.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using support::bits;
using support::c_library_text;
using support::from_bits;
using support::hex_bits;

struct Row {
  float value;
  const char* text;
};

void expect_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(support::answer_text(row.value), row.text) << "bits " << hex_bits(row.value);
  }
}

// Counts mismatches instead of failing on each, so that a systematic fault reports a few examples
// rather than millions of lines.
class AgainstGlibc : public ::testing::Test {
 protected:
  void check(std::uint32_t bits) {
    const float value = from_bits(bits);
    const std::string ours = support::answer_text(value);
    const std::string expected = c_library_text(value);
    if (ours == expected) return;
    if (++mismatches_ <= 10) ADD_FAILURE() << hex_bits(value) << ": " << ours << " != " << expected;
  }
  void check_run(std::uint32_t first_bits, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
      check(first_bits + i);
      check((first_bits + i) ^ 0x8000'0000);  // the same magnitude negated
    }
  }
  void TearDown() override { EXPECT_EQ(mismatches_, 0); }

 private:
  int mismatches_ = 0;
};

TEST(AnswerText, ProgramAnswers) {
  expect_rows({
      {0.0254f, "0.025400"},
      {0.0508f, "0.050800"},
      {0.254f, "0.254000"},
      {2.54f, "2.540000"},
      {25.399999618530273f, "25.400000"},
      {0.999998f, "0.999998"},
      {0.0127f, "0.012700"},
      {0.0000254f, "0.000025"},
      {-0.127f, "-0.127000"},
      {39.370079f, "39.370079"},
      {78.740158f, "78.740158"},
      {393.700775f, "393.700775"},
      {500.0f, "500.000000"},
      {1000.0f, "1000.000000"},
      {3937.0078125f, "3937.007812"},
      {39370.078125f, "39370.078125"},
      {1374.0157470703125f, "1374.015747"},
      {-196.850388f, "-196.850388"},
      {0.03937f, "0.039370"},
      {0.0f, "0.000000"},
      {from_bits(0x7cd0'13a8), "8643171381512127399048911597086965760.000000"},
  });
}

TEST(AnswerText, RoundToEven) {
  expect_rows({
      // Odd multiples of 2^-7 end in a 5 at the seventh decimal: exact ties.
      {0x1p-7f, "0.007812"},
      {0x3p-7f, "0.023438"},
      {0x5p-7f, "0.039062"},
      {0x7p-7f, "0.054688"},
      {3937.0078125f, "3937.007812"},
      {65536.0078125f, "65536.007812"},
      {131071.9921875f, "131071.992188"},
      // One unit in the last place off a tie is no tie.
      {0x1.000002p-7f, "0.007813"},
      {0x1.fffffep-8f, "0.007812"},
      // Rounding up carries into the integer digits.
      {0x1.fffffep-1f, "1.000000"},
      {0x1.fffffep+0f, "2.000000"},
      {0x1.fffffep+2f, "8.000000"},
      {0x1.3ffffep+3f, "9.999999"},
  });
}

TEST(AnswerText, MinusSign) {
  expect_rows({
      {-0.0f, "0.000000"},
      {-0x1p-149f, "0.000000"},
      {-2.54e-7f, "0.000000"},
      {-from_bits(0x3506'37bd), "0.000000"},   // the float nearest 5e-7 lies just below it
      {-from_bits(0x3506'37be), "-0.000001"},  // the next one lies above it
      {-1e-6f, "-0.000001"},
      {-0x1.fffffep-1f, "-1.000000"},
      {-1.0f, "-1.000000"},
      {-16777216.0f, "-16777216.000000"},
      {-std::numeric_limits<float>::max(), "-340282346638528859811704183484516925440.000000"},
  });
}

TEST(AnswerText, Infinities) {
  constexpr float infinity = std::numeric_limits<float>::infinity();
  expect_rows({
      {infinity, "Inf"},
      {-infinity, "-Inf"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {from_bits(0x7f80'0001), "NaN"},  // signalling
      {from_bits(0xffff'ffff), "NaN"},
  });
}

TEST(AnswerText, IntegerDigits) {
  expect_rows({
      {7.0f, "7.000000"},
      {42.0f, "42.000000"},
      {999.0f, "999.000000"},
      {65535.0f, "65535.000000"},
      {999999.9375f, "999999.937500"},
      {1234567.0f, "1234567.000000"},
      {8388607.5f, "8388607.500000"},  // the largest float with a fraction
      {16777215.0f, "16777215.000000"},
      {16777216.0f, "16777216.000000"},
      {1e8f, "100000000.000000"},
      {123456789.0f, "123456792.000000"},
      {1234567890.0f, "1234567936.000000"},
  });
}

TEST(AnswerText, Large) {
  expect_rows({
      {0x1.fffffep31f, "4294967040.000000"},
      {0x1p32f, "4294967296.000000"},
      {1e10f, "10000000000.000000"},
      {1e15f, "999999986991104.000000"},
      {1e16f, "10000000272564224.000000"},
      {1e18f, "999999984306749440.000000"},
      {from_bits(0x5d5e'0b6c), "1000000053026226176.000000"},  // the next float above 1e18
      {0x1.fffffep62f, "9223371487098961920.000000"},
      {0x1p63f, "9223372036854775808.000000"},
      {1e19f, "9999999980506447872.000000"},
      {0x1.fffffep63f, "18446742974197923840.000000"},
      {0x1p64f, "18446744073709551616.000000"},
      {0x1.fffffep95f, "79228157791897854723898736640.000000"},
      {0x1p96f, "79228162514264337593543950336.000000"},
      {0x1p127f, "170141183460469231731687303715884105728.000000"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.000000"},
      {3.4028234e38f, "340282346638528859811704183484516925440.000000"},
  });
}

TEST(AnswerText, SmallAndSubnormal) {
  expect_rows({
      {0x1p-149f, "0.000000"},
      {1e-44f, "0.000000"},
      {from_bits(0x007f'ffff), "0.000000"},  // the largest subnormal
      {std::numeric_limits<float>::min(), "0.000000"},
      {from_bits(0x3506'37bd), "0.000000"},
      {from_bits(0x3506'37be), "0.000001"},
      {1e-6f, "0.000001"},
      {0x1p-20f, "0.000001"},
      {0x1p-21f, "0.000000"},
      // The largest values with 44 and 45 fraction bits below the point.
      {0x1.fffffep-21f, "0.000001"},
      {0x1.fffffep-22f, "0.000000"},
  });
}

TEST(AnswerText, LongestTextFitsAndNothingBeyondIsWritten) {
  std::array<char, conv::max_answer_text + 8> buffer;
  buffer.fill('#');
  const std::size_t length =
      conv::write_answer_text(-std::numeric_limits<float>::max(), buffer.data());
  EXPECT_EQ(length, conv::max_answer_text);
  for (std::size_t i = length; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#') << i;
}

// Short texts are stored in fixed-size pieces: whatever lands after the text stays within
// max_answer_text, and the text itself is whole.
TEST(AnswerText, ShortTextsStayWithinTheLongestLength) {
  for (const float value : {0.0f, -0.0254f, 1.5f, 25.4f, 3937.0078125f, -8388607.5f}) {
    std::array<char, conv::max_answer_text + 8> buffer;
    buffer.fill('#');
    const std::size_t length = conv::write_answer_text(value, buffer.data());
    EXPECT_EQ(std::string(buffer.data(), length), c_library_text(value)) << hex_bits(value);
    for (std::size_t i = conv::max_answer_text; i < buffer.size(); ++i) {
      EXPECT_EQ(buffer[i], '#') << hex_bits(value) << " byte " << i;
    }
  }
}

// The rounding to millionths in hardware binary64 against the one in integers: every magnitude
// below 2^23 that the answer text takes there, sampled densely near the integers and ties.
TEST(RoundToMicros, InBinary64AgreesWithIntegers) {
  if (!conv::hardware_binary64) GTEST_SKIP() << "double expressions are evaluated wider here";
  const auto check = [](std::uint32_t bits) {
    const float value = from_bits(bits);
    const std::uint32_t field = (bits >> 23) & 0xFF;
    const std::uint32_t fraction = bits & 0x007F'FFFF;
    const std::uint32_t significand = field == 0 ? fraction : fraction | 0x0080'0000;
    const int exponent = (field == 0 ? 1 : static_cast<int>(field)) - (127 + 23);
    const conv::detail::RoundedToMicros want =
        conv::detail::round_to_micros(significand, -exponent);
    const conv::detail::RoundedToMicros got = conv::detail::round_to_micros_in_binary64(value);
    ASSERT_EQ(got.integer, want.integer) << hex_bits(value);
    ASSERT_EQ(got.micros, want.micros) << hex_bits(value);
  };
  const std::uint32_t first_integer_field = 127 + 23;
  for (std::uint32_t bits = 0; bits < first_integer_field << 23; bits += 97) {
    check(bits);
    check(bits | 0x8000'0000);
  }
  for (const float around : {1.0f, 3937.0f, 65536.0f, 0x1p22f}) {
    for (std::uint32_t i = 0; i < (1 << 16); ++i) check(bits(around) - (1 << 15) + i);
  }
}

TEST_F(AgainstGlibc, RandomBitPatterns) {
  std::mt19937 bits(20240229);
  for (int i = 0; i < 2'000'000; ++i) check(static_cast<std::uint32_t>(bits()));
}

// Every exponent gets the same share here, which uniform bit patterns give to the large ones only.
TEST_F(AgainstGlibc, RandomSignificandsOfEveryExponent) {
  std::mt19937 bits(77);
  for (std::uint32_t field = 0; field <= 0xFF; ++field) {
    for (int i = 0; i < 2000; ++i) check(field << 23 | (static_cast<std::uint32_t>(bits()) >> 9));
  }
}

TEST_F(AgainstGlibc, DenseRanges) {
  check_run(0x0000'0000, 1 << 16);              // the smallest subnormals
  check_run(0x3506'37bd - (1 << 18), 1 << 19);  // around 5e-7, the edge of 0.000001
  check_run(bits(1.0f) - (1 << 18), 1 << 19);   // carries into 1
  check_run(bits(3937.0f), 1 << 16);
  check_run(bits(65536.0f) - (1 << 16), 1 << 17);  // many exact ties
  check_run(bits(0x1p23f) - (1 << 16), 1 << 17);   // last fractions
  check_run(bits(1e18f) - (1 << 12), 1 << 13);
  check_run(bits(0x1p64f) - (1 << 12), 1 << 13);
  check_run(0x7f80'0000 - (1 << 12), 1 << 12);  // the largest finite floats
}

}  // namespace
