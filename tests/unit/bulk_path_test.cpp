// The bulk path's stages against their slow twins: the separator masks and text ends against a
// scan byte by byte, the short texts against the general reader.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "conversion/bulk/bulk_path.hpp"
#include "conversion/bulk/text_ends.hpp"
#include "conversion/reading/number_reader.hpp"
#include "conversion/reading/short_text.hpp"
#include "tests/string_source.hpp"

namespace {

bool is_separator(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// Bytes that make texts of every kind: digits, points, signs, markers, white space, other control
// bytes and bytes of 0x80 and up.
std::string random_bytes(std::mt19937& random, std::size_t size) {
  static const std::string alphabet =
      "0123456789012345678901234567890123456789...--+eE \n\n\t\r\v\f";
  std::string bytes(size, ' ');
  for (char& c : bytes) {
    const unsigned choice = random() % 16;
    c = choice == 0   ? static_cast<char>(random() % 256)
        : choice == 1 ? static_cast<char>(random() % 0x21)
                      : alphabet[random() % alphabet.size()];
  }
  return bytes;
}

TEST(SeparatorMask, MarksExactlyTheBytesUpToBlank) {
  // Every byte value in every lane, with neighbours that would show a carry between lanes.
  const std::uint64_t surroundings[] = {0, ~std::uint64_t{0}, 0x2020202020202020,
                                        0x2121212121212121};
  for (int lane = 0; lane < 8; ++lane) {
    for (int value = 0; value < 256; ++value) {
      for (const std::uint64_t around : surroundings) {
        std::uint64_t bytes = around;
        bytes &= ~(std::uint64_t{0xFF} << (8 * lane));
        bytes |= std::uint64_t(value) << (8 * lane);
        std::uint32_t expected = 0;
        for (int i = 0; i < 8; ++i) {
          if (((bytes >> (8 * i)) & 0xFF) <= 0x20) expected |= 1u << i;
        }
        ASSERT_EQ(conv::separator_bits(bytes), expected) << std::hex << bytes;
      }
    }
  }
  std::mt19937 random(5);
  for (int i = 0; i < 20000; ++i) {
    const std::string bytes = random_bytes(random, 64);
    std::uint64_t expected = 0;
    for (int j = 0; j < 64; ++j) {
      if (is_separator(bytes[static_cast<std::size_t>(j)])) expected |= std::uint64_t{1} << j;
    }
    ASSERT_EQ(conv::separator_mask(bytes.data()), expected);
  }
}

// The ends of the texts in `data`, byte by byte: each separator right after a byte that is not
// one, up to the end.
std::vector<std::uint32_t> text_ends_bytewise(const std::string& data) {
  std::vector<std::uint32_t> ends;
  for (std::size_t i = 1; i < data.size(); ++i) {
    if (is_separator(data[i]) && !is_separator(data[i - 1]))
      ends.push_back(static_cast<std::uint32_t>(i));
  }
  return ends;
}

TEST(TextEnds, AgreeWithAScanByteByByte) {
  std::mt19937 random(6);
  for (int i = 0; i < 20000; ++i) {
    const std::string data = random_bytes(random, random() % 700);
    // The bytes past the end are readable and may be anything, white space above all: none of
    // them may end a text.
    std::string buffer = data + std::string(64, '\n');
    buffer[data.size()] = '\0';
    conv::TextEnds ends;
    conv::find_text_ends(buffer.data(), buffer.data() + data.size(), ends);
    std::vector<std::uint32_t> expected = text_ends_bytewise(data);
    if (expected.size() > conv::bulk_batch_size) expected.resize(conv::bulk_batch_size);
    ASSERT_EQ(std::vector<std::uint32_t>(ends.offsets.begin(), ends.offsets.begin() + ends.count),
              expected)
        << data;
  }
}

// What the general reader makes of the input from `from` on: the value, and where it stops.
struct GeneralRead {
  conv::ReadResult result;
  std::size_t stop;
};

GeneralRead read_in_general(const std::string& data, std::size_t from) {
  conv::StringSource in(std::string_view(data).substr(from));
  const conv::ReadResult result = conv::read_number_bytewise(in);
  return {result, from + in.position()};
}

// A short text's value is the general reader's, and the general reader, starting where the text's
// white space starts, stops just at its end; the common shapes are all taken.
TEST(ShortTextValue, AgreesWithTheGeneralReader) {
  const std::vector<std::string> taken = {
      "0",
      "7",
      "-7",
      "+7",
      "1234567",
      "12345678",
      "0.5",
      ".5",
      "5.",
      "-.5",
      "1234.567",
      "9999.999",
      "0.000",
      "-0",
      "0000000",
      "1.234567",
      "123456.7",
      "00.0001",
      "123456789",
      "1.5",
      "12345678901.5",

      "9999999999999999999",
      ".0000001",
      "12.34567890123",
      // Exponents of either sign and case, many digits, and the exponent ranges' far ends.
      "1e5",
      "1E-3",
      "2.5e-07",
      "3e+300",
      "-2.379653891272642738e+02",
      "8.3675e-05",
      "1e-45",
      "1e39",
      "-1e39",
      "1e-300",
      "0e5",
      "123456789012345678901",
      "368.4276411870754941446648",
      "0.000000000000000000000000123456789012345678901234567890",
      "1234567890123456789012345678901234567890",
  };
  const std::vector<std::string> declined = {
      "",
      ".",
      "-",
      "+",
      "-.",
      "1.2.3",
      "1e5.5",
      "1e0000000005",
      "1e+",
      "5abc",
      "x",
      "+-5",
      "--5",
      "1.5e",
      "1e",
      "\x01"
      "5",
      "5\x80",
  };
  const auto check = [](const std::string& separator, const std::string& text) {
    // A previous text, the separator, the text, a line end, and a buffer's readable tail.
    const std::string data = "9" + separator + text + "\n";
    std::string buffer = data + std::string(64, '\0');
    const char* const from = buffer.data() + 1;
    const char* const end = buffer.data() + data.size() - 1;
    const std::optional<float> value = conv::short_text_value(from, end);
    const GeneralRead general = read_in_general(data, 1);
    if (value) {
      EXPECT_EQ(general.result.outcome, conv::ReadOutcome::number) << text;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(*value),
                std::bit_cast<std::uint32_t>(general.result.value))
          << text;
      EXPECT_EQ(general.stop, data.size() - 1) << text;
    }
    return value.has_value();
  };
  for (const std::string separator : {"\n", " ", "\r\n", " \t "}) {
    for (const std::string& text : taken) EXPECT_TRUE(check(separator, text)) << text;
    for (const std::string& text : declined) EXPECT_FALSE(check(separator, text)) << text;
  }
  // A control byte between the texts is not white space: the general reader must see it.
  EXPECT_FALSE(check("\x01", "5"));

  std::mt19937 random(8);
  const std::string alphabet = "0123456789.-+eEx";
  for (int i = 0; i < 300000; ++i) {
    std::string text;
    for (int j = 1 + random() % 12; j > 0; --j)
      text += alphabet[random() % (i % 2 == 0 ? 11 : alphabet.size())];
    check("\n", text);
  }
}

}  // namespace
