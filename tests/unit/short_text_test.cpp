// The short cascade against the general reader, and the syntax's byte classes against their
// derived forms: the tables and the eight-byte digit count.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/reading/characters.hpp"
#include "conversion/reading/digit_scan.hpp"
#include "conversion/reading/number_reader.hpp"
#include "conversion/reading/short_text.hpp"
#include "tests/string_source.hpp"

namespace {

// Text in memory as a buffered source: the bytes, then the zero byte and the readable tail that
// an input buffer has after its bytes.
class BufferedText {
 public:
  static constexpr std::size_t readable_past = 64;

  explicit BufferedText(std::string_view text)
      : bytes_(std::string(text) + std::string(readable_past, '\0')), size_(text.size()) {}

  int peek() const {
    return next_ < size_ ? static_cast<unsigned char>(bytes_[next_]) : conv::no_more_bytes;
  }
  void advance() { ++next_; }
  const char* buffered_begin() const { return bytes_.data() + next_; }
  const char* buffered_end() const { return bytes_.data() + size_; }
  void consume_to(const char* position) {
    next_ = static_cast<std::size_t>(position - bytes_.data());
  }
  std::size_t position() const { return next_; }

 private:
  std::string bytes_;
  std::size_t size_;
  std::size_t next_ = 0;
};

TEST(ByteClasses, TablesAndDigitCountFollowThePredicates) {
  for (int c = 0; c < 256; ++c) {
    const auto i = static_cast<std::size_t>(c);
    EXPECT_EQ(conv::white_space_bytes[i], conv::is_white_space(c)) << c;
    EXPECT_EQ(conv::continues_significand_bytes[i],
              conv::is_digit(c) || conv::is_point(c) || conv::is_exponent_marker(c))
        << c;
    // The byte first, then digits: the count is 0 or the eight digits' count.
    const char text[8] = {static_cast<char>(c), '1', '1', '1', '1', '1', '1', '1'};
    EXPECT_EQ(conv::leading_digit_count(conv::load_eight_bytes(text)) > 0, conv::is_digit(c)) << c;
  }
}

// Every byte value in every place of a short text: before it, after its digits, after its point,
// after its sign, after a longer run of digits, after and inside an exponent. The buffered reader
// (which takes short texts through the cascade) must read what the bytewise reader reads, and stop
// where it stops; the bulk path's entry takes a text only when the general reader would take
// exactly it.
TEST(ShortCascade, AgreesWithTheBytewiseReaderOnEveryByte) {
  const std::string_view contexts[][2] = {
      {"", "5 "},
      {"1", " "},
      {"12", "5 "},
      {"1.", " "},
      {"1.5", " "},
      {"-", "5 "},
      {"+", ".5 "},
      {"1234567", " "},
      {"123.4567", " "},
      {"12345678", " "},
      {"123456789012", " "},
      {"1234567890.12345", "1 "},
      {".", "5 "},
      {"-0", " "},
      {"1234567890123456789", " "},
      // The longer reader going on from the first eight bytes: seven digits and a point, eight
      // integer digits and a point, a point among the first eight bytes and then the byte in the
      // second and in the third load, many zeros first, and inside an exponent after each shape.
      {"1234567.", "5 "},
      {"12345678.", "5 "},
      {"2.3796538", "1 "},
      {"2.37965389127264", "1 "},
      {"2.379653891272642738", "1 "},
      {"0.000000000", "5 "},
      {"1.5e", "5 "},
      {"1.5e-", "5 "},
      {"2.379653891272642738e+", "2 "},
      {"123456789.5e", "5 "},
  };
  int taken = 0;
  for (const auto& [before, after] : contexts) {
    for (int c = 0; c < 256; ++c) {
      const std::string text = std::string(before) + static_cast<char>(c) + std::string(after);
      conv::StringSource bytewise(text);
      BufferedText buffered(text);
      const conv::ReadResult want = conv::read_number_bytewise(bytewise);
      const conv::ReadResult got = conv::read_number(buffered);
      ASSERT_EQ(got.outcome, want.outcome) << text;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got.value), std::bit_cast<std::uint32_t>(want.value))
          << text;
      ASSERT_EQ(buffered.position(), bytewise.position()) << text;

      // As the bulk path sees it: the text up to the first byte of 0x20 or below.
      const std::size_t end = text.find_first_of(std::string_view("\0 \x01\x02\x03\x04\x05\x06"
                                                                  "\x07\x08\t\n\v\f\r\x0e\x0f"
                                                                  "\x10\x11\x12\x13\x14\x15\x16"
                                                                  "\x17\x18\x19\x1a\x1b\x1c\x1d"
                                                                  "\x1e\x1f",
                                                                  33),
                                                 before.empty() ? 1 : 0);
      if (end == std::string::npos) continue;
      const std::string bytes = text + std::string(64, '\0');
      const std::optional<float> value =
          conv::short_text_value(bytes.data(), bytes.data() + static_cast<std::ptrdiff_t>(end));
      if (!value) continue;
      ++taken;
      ASSERT_EQ(want.outcome, conv::ReadOutcome::number) << text;
      ASSERT_EQ(bytewise.position(), end) << text;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(*value), std::bit_cast<std::uint32_t>(want.value))
          << text;
    }
  }
  // The bulk path's entry takes most of them (a separator or a digit in the place).
  EXPECT_GT(taken, 256);
}

}  // namespace
