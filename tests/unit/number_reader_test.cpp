#include "conversion/reading/number_reader.hpp"

#include "conversion/io/byte_streams.hpp"
#include "tests/fake_console.hpp"
#include "tests/string_source.hpp"
#include "tests/support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using conv::ReadOutcome;

using conv::StringSource;
using support::bits;

// Reads of a text in pieces of a given size, from the fake console.
struct ByteByByteReads {
  fake::Console console;
  fake::Use use{console};

  ByteByByteReads(std::string_view text, std::size_t piece) {
    console.input = text;
    console.piece_size = piece;
  }

  const conv::SystemCalls& calls() const { return fake::system_calls; }

  // How much of the text the reader has taken: what was handed out less what is still buffered.
  std::size_t taken_by(const conv::InputBuffer& in) const {
    return console.delivered() - static_cast<std::size_t>(in.buffered_end() - in.buffered_begin());
  }
};

struct NumberRow {
  std::string text;
  std::uint32_t value;    // binary32 bit pattern
  std::string_view rest;  // what stays in the input
};

void expect_numbers(const NumberRow* begin, const NumberRow* end) {
  for (const NumberRow* row = begin; row != end; ++row) {
    StringSource in(row->text);
    const conv::ReadResult got = conv::read_number(in);
    EXPECT_EQ(got.outcome, ReadOutcome::number) << row->text;
    EXPECT_EQ(bits(got.value), row->value)
        << std::hex << "\"" << row->text << "\" read as 0x" << bits(got.value);
    EXPECT_EQ(in.rest(), row->rest) << row->text;
  }
}

constexpr std::uint32_t one = 0x3F800000;
constexpr std::uint32_t positive_zero = 0x00000000;
constexpr std::uint32_t negative_zero = 0x80000000;
constexpr std::uint32_t infinity = 0x7F800000;

TEST(NumberReader, Syntax) {
  const NumberRow rows[] = {
      {"1000\n0\n", 0x447A0000, "\n0\n"},   // the line end stays for the next read
      {" \t\r\n\v\f 7 ", 0x40E00000, " "},  // white space of every kind is skipped
      {"+5", 0x40A00000, ""},               // "+" is dropped
      {"-5", 0xC0A00000, ""},
      {"5.", 0x40A00000, ""},
      {".5", 0x3F000000, ""},
      {"1.2.3", bits(1.2f), ""},    // taken whole, read as 1.2
      {"1.5e3.7", 0x44BB8000, ""},  // 1500
      {"1e", one, ""},              // a marker without digits adds nothing
      {"1e+", one, ""},
      {"1e+x", one, "x"},
      {"1ex", one, "x"},    // the marker is taken, the x is not
      {"1e.5", one, ".5"},  // a point may not follow the marker at once
      {"1e-.5", one, ""},   // but may follow its sign
      {"2E2", 0x43480000, ""},
      {"2e+2", 0x43480000, ""},
      {"2e-1", bits(0.2f), ""},
      {"1.2.3e5", bits(1.2f), ""},  // the exponent is past the valid part
      {"1e5e6", 0x47C35000, "e6"},  // at most one marker
      {"1e5.5", 0x47C35000, ""},
      {"5abc", 0x40A00000, "abc"},
      {"5-3", 0x40A00000, "-3"},
      {"..5", positive_zero, ""},  // the valid part is the first point alone
      {".", positive_zero, ""},
      {"-.", negative_zero, ""},
      {".e5", positive_zero, ""},
      {"-0", negative_zero, ""},
      {"0.0", positive_zero, ""},
      {"0e5", positive_zero, ""},
      {"000123.4500e-0002", bits(1.2345f), ""},
  };
  expect_numbers(std::begin(rows), std::end(rows));
}

// Values through the nearest binary64, then binary32.
TEST(NumberReader, RangeEnds) {
  const NumberRow rows[] = {
      {"3.4028234663852886e38", 0x7F7FFFFF, ""},  // FLT_MAX exactly
      {"3.4028235677973366e38", 0x7F800000, ""},  // onto the overflow midpoint
      {"3.4028235677973362e38", 0x7F7FFFFF, ""},  // below it in binary64
      {"1e39", infinity, ""},
      {"-1e39", 0xFF800000, ""},
      {"1.4e-45", 0x00000001, ""},  // the smallest subnormal
      {"1e-44", 0x00000007, ""},
      {"1e-46", positive_zero, ""},
      {"7.0064923216240854e-46", positive_zero, ""},  // 2^-150: a tie, to zero
      {"7.0064923216240862e-46", 0x00000001, ""},     // just above it
      {"1.1754942e-38", 0x007FFFFF, ""},              // the largest subnormal
      {"1.17549435e-38", 0x00800000, ""},             // the smallest normal
      {"1e99999999999", infinity, ""},                // exponents of any length
      {"1e-99999999999", positive_zero, ""},
      {"0e99999999999", positive_zero, ""},
      {"1e400", infinity, ""},  // beyond binary64 as well
      {"-1e-400", negative_zero, ""},
  };
  expect_numbers(std::begin(rows), std::end(rows));
}

// A text near a binary32 midpoint can round to binary64 onto the midpoint itself, and then to
// the even neighbour: rounding straight to binary32 would go the other way.
TEST(NumberReader, RoundsThroughBinary64) {
  const NumberRow rows[] = {
      {"1.0000000596046448", one, ""},          // straight to binary32: 0x3F800001
      {"1.000000059604644775390625", one, ""},  // the midpoint exactly: ties to even
      {"1.0000000596046449", 0x3F800001, ""},   // rounds to binary64 above the midpoint
  };
  expect_numbers(std::begin(rows), std::end(rows));
}

TEST(NumberReader, LongTexts) {
  // 64 and more characters are read in full with their exact value.
  const std::string zeros(100, '0');
  const std::string digits = "1" + zeros + "e-100";
  const std::string fraction = "0." + zeros + "1e101";
  const std::string long_ones(5000, '1');
  const NumberRow rows[] = {
      {digits, one, ""},
      {fraction, one, ""},
      {zeros + "25.4" + zeros + " ", 0x41CB3333, " "},
      {long_ones, infinity, ""},
      {"0." + long_ones, 0x3DE38E39, ""},  // 1/9
  };
  expect_numbers(std::begin(rows), std::end(rows));
}

struct SkipRow {
  std::string_view text;
  std::string_view reported;
  std::string_view rest;
};

TEST(NumberReader, NotANumberIsSkippedToWhiteSpace) {
  const SkipRow rows[] = {
      {"abc 5", "abc", " 5"},
      {"-", "-", ""},
      {"+\n", "+", "\n"},
      {"+-5 1", "+-5", " 1"},
      {"-x5", "-x5", ""},
      {"e5\t", "e5", "\t"},
      {std::string_view("\x00\xFF\x1B\n", 4), std::string_view("\x00\xFF\x1B", 3), "\n"},
      {"a123456789012345678901234567890123456789xyz! next",
       "a123456789012345678901234567890123456789", " next"},
  };
  for (const SkipRow& row : rows) {
    StringSource in(row.text);
    const conv::ReadResult got = conv::read_number(in);
    EXPECT_EQ(got.outcome, ReadOutcome::not_a_number) << row.text;
    EXPECT_EQ(std::string_view(got.text, got.text_length), row.reported);
    EXPECT_EQ(in.rest(), row.rest);
  }
}

TEST(NumberReader, EndOfInput) {
  for (const std::string_view text : {"", " ", "\n\n\r\n"}) {
    StringSource in(text);
    EXPECT_EQ(conv::read_number(in).outcome, ReadOutcome::end_of_input) << text;
    EXPECT_EQ(in.rest(), "");
  }
}

TEST(NumberReader, ReadsOneNumberAtATime) {
  StringSource in("1 2\n0\n");
  const std::uint32_t expected[] = {one, 0x40000000, positive_zero};
  for (const std::uint32_t value : expected) {
    const conv::ReadResult got = conv::read_number(in);
    ASSERT_EQ(got.outcome, ReadOutcome::number);
    EXPECT_EQ(bits(got.value), value);
  }
  EXPECT_EQ(in.rest(), "\n");
}

// The bulk reader takes short numbers straight from the input buffer. Reads every number of each
// text through the real input buffer in pieces of several sizes, and expects what the general
// reader gives byte by byte: the same outcomes, values and stopping points.
void expect_buffered_reads_agree(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    for (const std::size_t piece : {1u, 2u, 3u, 7u, 64u, 100000u}) {
      ByteByByteReads reads{text, piece};
      const conv::SystemCalls calls = reads.calls();
      conv::InputBuffer buffered(calls, 0);
      StringSource plain(text);
      for (;;) {
        const conv::ReadResult want = conv::read_number(plain);
        const conv::ReadResult got = conv::read_number(buffered);
        ASSERT_EQ(got.outcome, want.outcome) << text << " in pieces of " << piece;
        ASSERT_EQ(bits(got.value), bits(want.value)) << text << " in pieces of " << piece;
        ASSERT_EQ(std::string_view(got.text, got.text_length),
                  std::string_view(want.text, want.text_length));
        if (want.outcome == ReadOutcome::end_of_input) break;
        ASSERT_EQ(reads.taken_by(buffered), text.size() - plain.rest().size()) << text;
      }
    }
  }
}

TEST(NumberReader, BufferedReadsAgreeWithByteByByte) {
  std::vector<std::string> texts = {
      "1000\n0\n",
      "  -12.5\t+7 .5 5. . -. 1.2.3 1e5 1e 2E-3 5abc -x 12345678901234567890 ",
      "1234567890123456789 0.0000000000000000001 99999999999999999999.5 +-1 ",
      "3.4028235e38 1e39 0.000 -0 00000000000000000001.5e1 ",
  };
  std::mt19937 random(3);
  const std::string alphabet = "0123456789..--+eE \nx";
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int j = random() % 60; j > 0; --j) text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  expect_buffered_reads_agree(texts);
}

// Texts shaped like the common case, which the buffered reader takes without a loop: up to nine
// digits with a point anywhere or none, then a byte that ends the number or continues it.
TEST(NumberReader, BufferedShortNumbersAgreeWithByteByByte) {
  std::vector<std::string> texts = {
      "1234567 12345678 123456789 1234.567 1234.5678 .1234567 .12345678 1234567. 12345678. ",
      "0 0.0 00000000.5 5.e3 5.E3 5.5.5 1234.567e 1234.567E+2 -1234.567 +.5 -. .e5 9999999 ",
      "1.5\n2.25\t3.125\r4e1 -0.000 0000.000 9999.999x 1e39 ",
  };
  std::mt19937 random(11);
  const std::string ends = " \n\t\r.eE+-x0";
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    for (int j = random() % 8; j > 0; --j) {
      if (random() % 4 == 0) text.push_back(random() % 2 == 0 ? '-' : '+');
      std::string digits;
      for (int d = random() % 10; d > 0; --d) digits += static_cast<char>('0' + random() % 10);
      if (random() % 4 != 0) {
        const auto at = static_cast<std::ptrdiff_t>(random() % (digits.size() + 1));
        digits.insert(digits.begin() + at, '.');
      }
      text.append(digits);
      text.push_back(ends[random() % ends.size()]);
      if (random() % 2 == 0) text.push_back('\n');
    }
    texts.push_back(text);
  }
  expect_buffered_reads_agree(texts);
}

}  // namespace
