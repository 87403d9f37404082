#include "conversion/reading/decimal.hpp"

#include "conversion/reading/decimal_product.hpp"
#include "conversion/reading/number_reader.hpp"
#include "conversion/reading/short_text.hpp"
#include "tests/string_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace conv {
namespace {

// Hands a number text of the form digits [. digits] [e [sign] digits] to a Decimal, the way the
// number reader does.
Decimal decimal_of(std::string_view text) {
  Decimal decimal;
  bool after_point = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    if (text[i] == '.') {
      after_point = true;
    } else {
      decimal.add_digit(text[i] - '0', after_point);
    }
  }
  if (i < text.size()) ++i;  // the marker
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    if (text[i] == '-') decimal.set_exponent_negative();
    ++i;
  }
  for (; i < text.size(); ++i) decimal.add_exponent_digit(text[i] - '0');
  return decimal;
}

std::uint64_t bits_of(std::string_view text) {
  return decimal_of(text).binary64_bits();
}

// glibc's strtod rounds correctly; the test runs in the C locale.
std::uint64_t strtod_bits(const std::string& text) {
  return std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr));
}

// The exact value digits * 10^exponent of m * 2^binary_exponent.
struct ExactDecimal {
  std::string digits;
  int exponent;

  std::string text() const { return digits + "e" + std::to_string(exponent); }
};

ExactDecimal exact_decimal(std::uint64_t m, int binary_exponent) {
  std::vector<std::int64_t> little_endian;
  for (; m != 0; m /= 10) little_endian.push_back(static_cast<std::int64_t>(m % 10));
  // Several factors of 2 or 5 at a time: 2^30 and 5^13 keep every step below 2^63.
  const bool up = binary_exponent >= 0;
  for (int n = up ? binary_exponent : -binary_exponent; n > 0;) {
    const int step = std::min(n, up ? 30 : 13);
    std::int64_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= up ? 2 : 5;
    n -= step;
    std::int64_t carry = 0;
    for (std::int64_t& digit : little_endian) {
      const std::int64_t product = digit * factor + carry;
      digit = product % 10;
      carry = product / 10;
    }
    for (; carry != 0; carry /= 10) little_endian.push_back(carry % 10);
  }
  std::string digits;
  for (auto it = little_endian.rbegin(); it != little_endian.rend(); ++it) {
    digits += static_cast<char>('0' + *it);
  }
  return {digits, up ? 0 : binary_exponent};
}

// The midpoint between the positive finite binary64 `bits` and the next larger value.
ExactDecimal midpoint_above(std::uint64_t bits) {
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & 0x000FFFFFFFFFFFFF;
  const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int exponent = biased == 0 ? -1074 : biased - 1075;
  return exact_decimal(2 * m + 1, exponent - 1);
}

// The same decimal value one unit lower in its last digit.
std::string minus_one(std::string digits) {
  std::size_t i = digits.size();
  while (digits[--i] == '0') digits[i] = '9';
  --digits[i];
  return digits;
}

struct TextCase {
  const char* text;
  std::uint64_t bits;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.text;
}

class KnownTexts : public testing::TestWithParam<TextCase> {};

TEST_P(KnownTexts, RoundToTheNearestBinary64) {
  const TextCase& c = GetParam();
  EXPECT_EQ(bits_of(c.text), c.bits) << c.text;
  EXPECT_EQ(strtod_bits(c.text), c.bits) << "oracle disagrees: " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Exact, KnownTexts,
    testing::Values(TextCase{"0", 0}, TextCase{"000.000", 0}, TextCase{"1", 0x3FF0000000000000},
                    TextCase{"1.5", 0x3FF8000000000000}, TextCase{"1234.567", 0x40934A449BA5E354},
                    TextCase{"0.1", 0x3FB999999999999A}, TextCase{"0.3", 0x3FD3333333333333},
                    TextCase{"1e22", 0x4480F0CF064DD592}, TextCase{"1e23", 0x44B52D02C7E14AF6},
                    TextCase{"1.0000000000000002", 0x3FF0000000000001},
                    TextCase{"123456789012345678901234567890", 0x45F8EE90FF6C373E},
                    TextCase{"1e300", 0x7E37E43C8800759C}, TextCase{"1e-300", 0x01A56E1FC2F8F359}));

// Around the reach of the short path: 19 digits and 10^+-27, and just beyond.
INSTANTIATE_TEST_SUITE_P(ShortPathEdges, KnownTexts,
                         testing::Values(TextCase{"9999999999999999999", 0x43E158E460913D00},
                                         TextCase{"18446744073709551615", 0x43F0000000000000},
                                         TextCase{"1e27", 0x4589D971E4FE8402},
                                         TextCase{"1e28", 0x45C027E72F1F1281},
                                         TextCase{"1e-27", 0x3A53CE9A36F23C10},
                                         TextCase{"1e-28", 0x3A1FB0F6BE506019},
                                         TextCase{"7450580596923828125e-27", 0x3E40000000000000}));

// Halfway between two binary64 values the even one wins; anything beyond decides.
INSTANTIATE_TEST_SUITE_P(
    Halfway, KnownTexts,
    testing::Values(
        TextCase{"9007199254740993", 0x4340000000000000},  // 2^53 + 1: down to even
        TextCase{"9007199254740995", 0x4340000000000002},  // 2^53 + 3: up to even
        TextCase{"9007199254740993.0000000000000000000000001", 0x4340000000000001},
        TextCase{"9007199254740994.9999999999999999999999999", 0x4340000000000001},
        // 1 - 2^-54, between 1 - 2^-53 (odd) and 1: up to even, and one unit below it.
        TextCase{"0.999999999999999944488848768742172978818416595458984375", 0x3FF0000000000000},
        TextCase{"0.999999999999999944488848768742172978818416595458984374", 0x3FEFFFFFFFFFFFFF}));

INSTANTIATE_TEST_SUITE_P(
    Subnormals, KnownTexts,
    testing::Values(TextCase{"4.9406564584124654e-324", 0x0000000000000001},
                    TextCase{"5e-324", 0x0000000000000001}, TextCase{"3e-324", 0x0000000000000001},
                    // 2^-1075 = 2.47032822920623272088...e-324 is half the smallest subnormal.
                    TextCase{"2.4703282292062327e-324", 0},                   // just below it
                    TextCase{"2.4703282292062328e-324", 0x0000000000000001},  // just above it
                    TextCase{"1e-324", 0}, TextCase{"1e-320", 0x00000000000007E8},
                    TextCase{"2.2250738585072011e-308", 0x000FFFFFFFFFFFFF},
                    TextCase{"2.2250738585072012e-308", 0x0010000000000000},
                    TextCase{"1e-308", 0x000730D67819E8D2}));

// The overflow threshold is 2^1024 - 2^970 = 1.797693134862315807937289714053034...e308.
INSTANTIATE_TEST_SUITE_P(
    Overflow, KnownTexts,
    testing::Values(TextCase{"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFF},
                    TextCase{"1.7976931348623158e308", 0x7FEFFFFFFFFFFFFF},
                    TextCase{"1.7976931348623159e308", 0x7FF0000000000000},
                    TextCase{"179769313486231580793728971405301e276", 0x7FEFFFFFFFFFFFFF},
                    TextCase{"179769313486231580793728971405304e276", 0x7FF0000000000000},
                    TextCase{"8.98846567431158e307", 0x7FE0000000000000},
                    TextCase{"1e308", 0x7FE1CCF385EBC8A0}, TextCase{"1e309", 0x7FF0000000000000}));

// Exponents of any length denote their value; a zero significand stays zero.
TEST(DecimalExponent, SaturatesWithoutChangingTheResult) {
  EXPECT_EQ(bits_of("1e99999999999"), 0x7FF0000000000000u);
  EXPECT_EQ(bits_of("1e-99999999999"), 0u);
  EXPECT_EQ(bits_of("0e99999999999"), 0u);
  EXPECT_EQ(bits_of("0.000e-99999999999"), 0u);
  EXPECT_EQ(bits_of("1e" + std::string(100000, '9')), 0x7FF0000000000000u);
  EXPECT_EQ(bits_of("1e-" + std::string(100000, '9')), 0u);
  EXPECT_EQ(bits_of("1e" + std::string(100000, '0') + "5"), bits_of("1e5"));
  EXPECT_EQ(bits_of("0e" + std::string(100000, '9')), 0u);
}

// Leading zeros, trailing zeros, the point's place and the exponent trade against one another.
TEST(DecimalSpelling, EqualValuesGiveEqualBits) {
  const std::uint64_t one_and_a_half = 0x3FF8000000000000;
  const std::string many_zeros(1'000'000, '0');
  const std::vector<std::string> spellings = {
      "1.5",
      "15e-1",
      "0.15e1",
      "000000000000000000000000000001.5",
      "0." + std::string(34, '0') + "15e35",
      "1.50000000000000000000000000000000000000",
      "150000000000000000000000000000e-29",
      many_zeros + "1.5",
      "1.5" + many_zeros,
      "0." + many_zeros + "15e1000001",
      "15" + many_zeros + "e-1000001",
      "15" + many_zeros + ".e-1000001",
  };
  for (const std::string& text : spellings) {
    EXPECT_EQ(bits_of(text), one_and_a_half) << text.substr(0, 60);
  }
}

// Huge position counts alone push a number out of range.
TEST(DecimalSpelling, PositionsCountBeyondTheStoredDigits) {
  const std::string many_zeros(1'000'000, '0');
  EXPECT_EQ(bits_of("1" + many_zeros), 0x7FF0000000000000u);
  EXPECT_EQ(bits_of("0." + many_zeros + "1"), 0u);
  EXPECT_EQ(bits_of("1" + many_zeros + "e-999700"), strtod_bits("1e300"));
  EXPECT_EQ(bits_of("0." + many_zeros + "1e999701"), strtod_bits("1e-300"));
}

// Texts that sit exactly on, just above or just below the midpoint above a binary64 value, with
// the deciding digit placed right after the stored digits or far beyond them.
class Midpoints : public testing::TestWithParam<std::uint64_t> {};

TEST_P(Midpoints, TiesGoToEvenAndAnyLaterDigitDecides) {
  const std::uint64_t below = GetParam();
  const std::uint64_t above = below + 1;  // the infinity pattern after the largest finite value
  const std::uint64_t even = (below & 1) == 0 ? below : above;
  const ExactDecimal mid = midpoint_above(below);
  ASSERT_LE(mid.digits.size(), 768u);

  const auto shifted = [&](const std::string& digits, std::size_t extra) {
    return digits + "e" + std::to_string(mid.exponent - static_cast<int>(extra));
  };
  EXPECT_EQ(bits_of(mid.text()), even);
  for (std::size_t zeros : {std::size_t{800} - mid.digits.size(), std::size_t{100000}}) {
    const std::string tail(zeros, '0');
    SCOPED_TRACE(zeros);
    EXPECT_EQ(bits_of(shifted(mid.digits + tail, zeros)), even);
    EXPECT_EQ(bits_of(shifted(mid.digits + tail + "1", zeros + 1)), above);
    EXPECT_EQ(bits_of(shifted(minus_one(mid.digits) + std::string(zeros, '9'), zeros)), below);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Binary64, Midpoints,
    testing::Values(std::uint64_t{0},                   // 2^-1075: ties to zero
                    std::uint64_t{0x0000000000000001},  // 3 * 2^-1075
                    std::uint64_t{0x000FFFFFFFFFFFFF},  // largest subnormal, odd: up to 2^-1022
                    std::uint64_t{0x001FFFFFFFFFFFFF},  // 768 significant digits
                    std::uint64_t{0x3FEFFFFFFFFFFFFF}, std::uint64_t{0x3FF0000000000000},
                    std::uint64_t{0x433FFFFFFFFFFFFF},    // 2^53 - 1
                    std::uint64_t{0x7FEFFFFFFFFFFFFF}));  // largest finite: ties to infinity

// Random texts of every length against strtod: magnitudes across the whole binary64 range and
// beyond it, the point anywhere, leading zeros.
TEST(DecimalRandom, AgreesWithStrtod) {
  std::mt19937_64 random(20240611);
  const auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int n = 0; n < 300000; ++n) {
    const int length = n % 100 == 0 ? uniform(780, 1200) : uniform(1, 40);
    std::string digits(static_cast<std::size_t>(uniform(0, 3)), '0');
    for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + uniform(0, 9));
    const int point = uniform(0, static_cast<int>(digits.size()));
    const int magnitude = uniform(-345, 330);
    const std::string text = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                             digits.substr(static_cast<std::size_t>(point)) + "e" +
                             std::to_string(magnitude - point);
    ASSERT_EQ(bits_of(text), strtod_bits(text)) << text;
  }
}

// Random binary64 midpoints, cut short or nudged by one unit in their last kept digit: the
// texts that come closest to a rounding boundary.
TEST(DecimalRandom, NearMidpointsAgreeWithStrtod) {
  std::mt19937_64 random(77);
  for (int n = 0; n < 3000; ++n) {
    const std::uint64_t bits = random() % 0x7FF0000000000000;
    const ExactDecimal mid = midpoint_above(bits);
    const std::size_t kept = 1 + random() % mid.digits.size();
    const std::string digits = mid.digits.substr(0, kept);
    const int exponent = mid.exponent + static_cast<int>(mid.digits.size() - kept);
    // Cut short (at or below the midpoint), one unit beyond that, or one unit below it.
    std::string text = digits + "e" + std::to_string(exponent);
    if (n % 3 == 1) text = digits + "1e" + std::to_string(exponent - 1);
    if (n % 3 == 2) text = minus_one(digits + "0") + "9e" + std::to_string(exponent - 2);
    ASSERT_EQ(bits_of(text), strtod_bits(text)) << text;
  }
}

// Ten million digits in a fixed-size object, rounded as their first 800 with a sticky tail would
// be. No clock is read: under an emulator, a sanitizer or wine no fixed limit holds. Work that
// grew with the square of the length would still fail, by CTest's timeout.
TEST(DecimalLength, ManyDigitsTakeBoundedMemory) {
  static_assert(sizeof(Decimal) <= 1024);
  constexpr int count = 10'000'000;
  Decimal fraction;
  Decimal integer;
  for (int i = 0; i < count; ++i) {
    fraction.add_digit(1 + i % 9, true);
    integer.add_digit(1 + i % 9, false);
  }
  integer.set_exponent_negative();
  for (char digit : std::to_string(count - 1)) integer.add_exponent_digit(digit - '0');
  const std::uint64_t fraction_bits = fraction.binary64_bits();
  const std::uint64_t integer_bits = integer.binary64_bits();

  std::string pattern;
  for (int i = 0; i < 1000; ++i) pattern += static_cast<char>('1' + i % 9);
  EXPECT_EQ(fraction_bits, strtod_bits("0." + pattern));
  EXPECT_EQ(integer_bits, strtod_bits(pattern.substr(0, 1) + "." + pattern.substr(1)));
}

// binary64 -> binary32

struct NarrowCase {
  std::uint64_t binary64;
  std::uint32_t binary32;
};

void PrintTo(const NarrowCase& c, std::ostream* out) {
  *out << std::hex << c.binary64;
}

class Narrowing : public testing::TestWithParam<NarrowCase> {};

TEST_P(Narrowing, RoundsToTheNearestBinary32) {
  EXPECT_EQ(binary64_to_binary32(GetParam().binary64), GetParam().binary32)
      << std::hex << GetParam().binary64;
}

INSTANTIATE_TEST_SUITE_P(
    Normal, Narrowing,
    testing::Values(NarrowCase{0x3FF0000000000000, 0x3F800000},    // 1
                    NarrowCase{0x3FF0000010000000, 0x3F800000},    // 1 + 2^-24: tie, down to even
                    NarrowCase{0x3FF0000030000000, 0x3F800002},    // 1 + 3 * 2^-24: tie, up to even
                    NarrowCase{0x3FF0000010000001, 0x3F800001},    // just above the tie
                    NarrowCase{0x3FF000000FFFFFFF, 0x3F800000},    // just below the tie
                    NarrowCase{0x3FEFFFFFF0000000, 0x3F800000},    // 1 - 2^-25: tie, up to 1
                    NarrowCase{0xBFF0000030000000, 0xBF800002},    // negative
                    NarrowCase{0x4039666666666666, 0x41CB3333}));  // the binary64 nearest 25.4

// 2^128 - 2^103 lies halfway from FLT_MAX to 2^128 and ties to infinity.
INSTANTIATE_TEST_SUITE_P(
    Overflow, Narrowing,
    testing::Values(NarrowCase{0x47EFFFFFE0000000, 0x7F7FFFFF},    // FLT_MAX = 2^128 - 2^104
                    NarrowCase{0x47EFFFFFF0000000, 0x7F800000},    // 2^128 - 2^103: the tie
                    NarrowCase{0x47EFFFFFEFFFFFFF, 0x7F7FFFFF},    // one ulp below it
                    NarrowCase{0xC7EFFFFFF0000000, 0xFF800000},    // negative
                    NarrowCase{0x47F0000000000000, 0x7F800000},    // 2^128
                    NarrowCase{0x7FEFFFFFFFFFFFFF, 0x7F800000}));  // DBL_MAX

// 2^-126 - 2^-150 lies halfway from the largest subnormal (odd) to 2^-126 and goes up.
INSTANTIATE_TEST_SUITE_P(
    Subnormal, Narrowing,
    testing::Values(NarrowCase{0x3810000000000000, 0x00800000},  // 2^-126
                    NarrowCase{0x380FFFFFE0000000, 0x00800000},  // 2^-126 - 2^-150: the tie
                    NarrowCase{0x36A0000000000000, 0x00000001},  // 2^-149
                    NarrowCase{0x3690000000000000, 0x00000000},  // 2^-150: tie, to zero
                    NarrowCase{0x3690000000000001, 0x00000001},  // just above 2^-150
                    NarrowCase{0x36A8000000000000, 0x00000002},  // 3 * 2^-150: tie, up to even
                    NarrowCase{0x3680000000000000, 0x00000000},  // 2^-151
                    NarrowCase{0xB690000000000001, 0x80000001},
                    NarrowCase{0xB690000000000000, 0x80000000},
                    NarrowCase{0x0000000000000001, 0x00000000},    // binary64 subnormal
                    NarrowCase{0x8000000000000001, 0x80000000}));  // keeps its sign

INSTANTIATE_TEST_SUITE_P(
    Special, Narrowing,
    testing::Values(NarrowCase{0x0000000000000000, 0x00000000},
                    NarrowCase{0x8000000000000000, 0x80000000},
                    NarrowCase{0x7FF0000000000000, 0x7F800000},
                    NarrowCase{0xFFF0000000000000, 0xFF800000},
                    NarrowCase{0x7FF8000000000000, 0x7FC00000},    // quiet NaN
                    NarrowCase{0x7FF4000000000000, 0x7FE00000},    // signalling: quieted
                    NarrowCase{0x7FF0000000000001, 0x7FC00000},    // low payload only
                    NarrowCase{0xFFFC000020000000, 0xFFE00001}));  // sign and top payload kept

// The hardware's own narrowing is correct where float arithmetic is done in float. For NaNs it
// is the reference only where it keeps the sign and payload as the table above does: RISC-V, for
// one, returns its single canonical NaN for every NaN operand.
TEST(NarrowingRandom, AgreesWithTheHardware) {
  if (FLT_EVAL_METHOD != 0) GTEST_SKIP() << "float expressions are evaluated wider here";
  volatile double payload_nan = std::bit_cast<double>(std::uint64_t{0xFFFC000020000000});
  const bool keeps_nan_payloads =
      std::bit_cast<std::uint32_t>(static_cast<float>(payload_nan)) == 0xFFE00001;
  std::mt19937_64 random(12345);
  for (int n = 0; n < 1'000'000; ++n) {
    std::uint64_t bits = random();
    if (n % 2 == 0) {
      // Exponents around the binary32 range, where rounding happens.
      const std::uint64_t biased = 1023 - 155 + random() % 290;
      bits = (bits & 0x800FFFFFFFFFFFFF) | (biased << 52);
    }
    const bool nan = (bits & 0x7FFFFFFFFFFFFFFF) > 0x7FF0000000000000;
    if (nan && !keeps_nan_payloads) continue;
    const float narrowed = static_cast<float>(std::bit_cast<double>(bits));
    ASSERT_EQ(binary64_to_binary32(bits), std::bit_cast<std::uint32_t>(narrowed))
        << std::hex << bits;
  }
}

// A text just above a binary32 midpoint but closer to it than half a binary64 ulp: rounding
// through binary64 lands on the midpoint and then on the even neighbour, while direct
// rounding to binary32 goes up. The reader's answer is the one through binary64.
TEST(NarrowingDoubleRounding, FollowsBinary64) {
  const std::string text = "1.00000005960464477550";  // 1 + 2^-24 + about 1.1e-19
  EXPECT_EQ(bits_of(text), 0x3FF0000010000000u);
  EXPECT_EQ(binary64_to_binary32(bits_of(text)), 0x3F800000u);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)), 0x3F800001u);
}

// The one-step rounding of short decimals to binary32 against the two steps it stands for, over
// every exponent it takes and significands of every length, ties in binary32 included (n * 2^k
// with a 25th significant bit, and those nudged by one).
TEST(ShortDecimalToBinary32, AgreesWithTwoRoundings) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 2'000'000; ++i) {
    std::uint64_t n = random() >> (random() % 64);
    if (i % 4 == 0) n = ((random() % (1 << 25)) | 1) << (random() % 39);
    if (i % 8 == 0) n += random() % 3 - 1;
    if (n >= 10'000'000'000'000'000'000u) n /= 10;
    const int q = static_cast<int>(random() % 39) - 19;
    ASSERT_EQ(short_decimal_to_binary32(n, q),
              binary64_to_binary32(short_decimal_to_binary64(n, q)))
        << n << "e" << q;
  }
}

// The reader's one rounding for texts of up to seven digits against the two it stands for: every
// significand below 2^17 and random ones up to 10^7 - 1 at each count of fraction digits, and
// multiples of 5^k, whose values have short binary expansions and so meet binary32 ties.
TEST(SevenDigitDecimalToBinary32, AgreesWithTwoRoundings) {
  constexpr std::uint32_t limit = 10'000'000;
  std::mt19937 random(7);
  for (int k = 0; k <= 7; ++k) {
    std::uint32_t five_to_k = 1;
    for (int i = 0; i < k; ++i) five_to_k *= 5;
    const auto check = [k](std::uint32_t n) {
      ASSERT_EQ(seven_digit_decimal_to_binary32(n, k), short_decimal_to_binary32(n, -k))
          << n << "e-" << k;
    };
    for (std::uint32_t n = 0; n < (1u << 17); ++n) check(n);
    for (const std::uint32_t n : {limit - 1, limit - 2, 1u << 23, (1u << 23) - 1, (1u << 23) + 1}) {
      check(n);
    }
    for (int i = 0; i < 200'000; ++i) {
      check(random() % limit);
      check(random() % (limit / five_to_k) * five_to_k);
    }
  }
}

// The short texts' value as the programs take it (one hardware division where double arithmetic
// is binary64) against the two integer roundings it stands for.
TEST(SevenDigitDecimalValue, AgreesWithTwoRoundings) {
  std::mt19937 random(17);
  for (int k = 0; k <= 7; ++k) {
    for (int i = 0; i < 300'000; ++i) {
      const std::uint32_t n = i < 100'000 ? static_cast<std::uint32_t>(i) : random() % 10'000'000;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(seven_digit_decimal_value(n, k)),
                short_decimal_to_binary32(n, -k))
          << n << "e-" << k;
    }
  }
}

// The quick cases (the short conversion and the one product of decimal_product.hpp) against the
// exact path they skip: every power of ten the table holds and a little beyond, times
// significands of every length, the ends of the range among them.
TEST(DecimalProduct, AgreesWithTheExactPathOnEveryPowerOfTen) {
  std::mt19937_64 random(17);
  std::vector<std::uint64_t> significands = {
      1, 2, 5, 9, 10, 123456789, 9007199254740993, 9999999999999999999u};
  for (int i = 0; i < 6; ++i) significands.push_back(random() % 10000000000000000000u);
  int answered = 0;
  int asked = 0;
  for (int q = -350; q <= 320; ++q) {
    for (const std::uint64_t w : significands) {
      const std::string text = std::to_string(w) + "e" + std::to_string(q);
      const Decimal decimal = decimal_of(text);
      ASSERT_EQ(decimal.binary64_bits(), decimal.exact_binary64_bits()) << text;
      ++asked;
      if (const std::optional<std::uint64_t> bits = decimal_product_to_binary64(w, q)) {
        ++answered;
        ASSERT_EQ(*bits, decimal.exact_binary64_bits()) << text;
      }
      // Skipping the second product where the first decides changes no answer and no decline.
      ASSERT_EQ(decimal_product_to_binary64<SecondProduct::always>(w, q),
                decimal_product_to_binary64(w, q))
          << text;
    }
  }
  // It declines only near rounding boundaries and below the normal range: rarely.
  EXPECT_GT(answered, asked * 9 / 10);
}

// A text cut after its first digits w lies in [w, w + 1) * 10^q: where the interval's product
// answers, the exact path gives that answer at both ends of it and within it, for every power of
// ten in range; and it declines about as rarely as one product of each end would disagree.
TEST(DecimalInterval, AgreesWithTheExactPathAcrossTheIntervalOnEveryPowerOfTen) {
  std::mt19937_64 random(29);
  std::vector<std::uint64_t> significands = {1,
                                             9,
                                             1000000000000000000u,
                                             1152921504606846975u,  // 2^60 - 1: w + 1 a power of 2
                                             9223372036854775807u,  // 2^63 - 1
                                             9223372036854775808u,  // 2^63
                                             9999999999999999999u,
                                             18446744073709551614u};  // 2^64 - 2
  for (int i = 0; i < 8; ++i) {
    significands.push_back(1000000000000000000u + random() % 9000000000000000000u);
  }
  int answered = 0;
  int pairs_agreeing = 0;
  for (int q = -350; q <= 320; ++q) {
    for (const std::uint64_t w : significands) {
      const std::optional<std::uint64_t> low = decimal_product_to_binary64(w, q);
      if (low && low == decimal_product_to_binary64(w + 1, q)) ++pairs_agreeing;
      const std::optional<std::uint64_t> bits = decimal_interval_to_binary64(w, q);
      if (!bits) continue;
      ++answered;
      const std::string digits = std::to_string(w);
      for (const std::string& text :
           {digits + "e" + std::to_string(q), digits + "5e" + std::to_string(q - 1),
            digits + "0000000000000000000001e" + std::to_string(q - 22),
            digits + "9999999999999999999999e" + std::to_string(q - 22)}) {
        ASSERT_EQ(*bits, decimal_of(text).exact_binary64_bits()) << text;
      }
    }
  }
  EXPECT_GT(answered, pairs_agreeing * 95 / 100);
}

// Texts just around midpoints, where one rounding decides: for every binade of binary64 and of
// binary32, a few midpoints written exactly, cut to 17, 19, 20 and 25 digits (at or below the
// midpoint) and one unit above that, and the exact text a little above and below. The quick
// cases, and for binary32 the short cascade, against the exact path and the bytewise reader.
TEST(DecimalProduct, AgreesWithTheExactPathAroundMidpoints) {
  const auto texts_around = [](const ExactDecimal& mid) {
    std::vector<std::string> texts = {
        mid.text(), mid.digits + "1e" + std::to_string(mid.exponent - 1),
        minus_one(mid.digits + "0") + "9e" + std::to_string(mid.exponent - 2)};
    for (const std::size_t kept : {17u, 19u, 20u, 25u}) {
      if (kept >= mid.digits.size()) continue;
      const std::string digits = mid.digits.substr(0, kept);
      const int exponent = mid.exponent + static_cast<int>(mid.digits.size() - kept);
      texts.push_back(digits + "e" + std::to_string(exponent));
      texts.push_back(digits + "1e" + std::to_string(exponent - 1));
    }
    return texts;
  };
  std::mt19937_64 random(23);
  for (std::uint64_t biased = 1; biased < 2047; ++biased) {
    for (const std::uint64_t fraction :
         {std::uint64_t{0}, (std::uint64_t{1} << 52) - 2, random() % (std::uint64_t{1} << 52)}) {
      for (const std::string& text : texts_around(midpoint_above((biased << 52) | fraction))) {
        const Decimal decimal = decimal_of(text);
        ASSERT_EQ(decimal.binary64_bits(), decimal.exact_binary64_bits()) << text;
      }
    }
  }
  for (std::uint32_t biased = 1; biased < 255; ++biased) {
    for (const std::uint32_t fraction :
         {0u, (1u << 23) - 2, static_cast<std::uint32_t>(random() % (1u << 23))}) {
      const std::uint32_t m = fraction | (1u << 23);
      const ExactDecimal mid =
          exact_decimal(2 * std::uint64_t{m} + 1, static_cast<int>(biased) - 151);
      for (const std::string& text : texts_around(mid)) {
        const Decimal decimal = decimal_of(text);
        ASSERT_EQ(decimal.binary64_bits(), decimal.exact_binary64_bits()) << text;
        const std::string bytes = text + " " + std::string(64, '\0');
        const std::optional<ShortNumber> quick =
            read_short_text(bytes.data(), bytes.data() + text.size() + 1);
        if (!quick) continue;
        const std::string spaced = text + " ";
        StringSource in(spaced);
        const ReadResult general = read_number_bytewise(in);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(quick->value),
                  std::bit_cast<std::uint32_t>(general.value))
            << text;
        ASSERT_EQ(quick->end, bytes.data() + text.size()) << text;
      }
    }
  }
}

}  // namespace
}  // namespace conv
