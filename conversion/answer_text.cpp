#include "conversion/answer_text.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace conv {
namespace {

// "00", "01", ..., "99" back to back: two digits per table look-up.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

void write_pair(std::uint32_t below_100, char* out) {
  out[0] = digit_pairs[2 * below_100];
  out[1] = digit_pairs[2 * below_100 + 1];
}

// Writes exactly `count` digits of `value` (below 10^count) so that the last one lands at
// `end - 1`, leading zeros included.
void write_digits_backwards(std::uint32_t value, int count, char* end) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    write_pair(value % 100, end);
    value /= 100;
  }
  if (count == 1) end[-1] = static_cast<char>('0' + value);
}

// Counted with comparisons rather than a loop: the count varies from number to number, and a
// loop's exit would be mispredicted.
int decimal_digit_count(std::uint32_t value) {
  constexpr std::uint32_t bounds[] = {10,      100,      1000,      10000,     100000,
                                      1000000, 10000000, 100000000, 1000000000};
  int count = 1;
  for (const std::uint32_t bound : bounds) count += value >= bound ? 1 : 0;
  return count;
}

// Without leading zeros; 0 is written as a single 0.
char* write_uint32(std::uint32_t value, char* out) {
  const int count = decimal_digit_count(value);
  write_digits_backwards(value, count, out + count);
  return out + count;
}

constexpr std::uint32_t ten_to_8 = 100'000'000;

char* write_8_digits(std::uint32_t below_ten_to_8, char* out) {
  write_digits_backwards(below_ten_to_8, 8, out + 8);
  return out + 8;
}

char* write_uint64(std::uint64_t value, char* out) {
  if (value >> 32 == 0) return write_uint32(static_cast<std::uint32_t>(value), out);
  // At most 20 digits: a head below 10^4 or 10^8 and one or two blocks of 8.
  const std::uint64_t high = value / ten_to_8;
  const auto low = static_cast<std::uint32_t>(value % ten_to_8);
  if (high < ten_to_8) {
    out = write_uint32(static_cast<std::uint32_t>(high), out);
  } else {
    out = write_uint32(static_cast<std::uint32_t>(high / ten_to_8), out);
    out = write_8_digits(static_cast<std::uint32_t>(high % ten_to_8), out);
  }
  return write_8_digits(low, out);
}

// m * 2^e for e in [41, 104]: up to 2^128, held in four 32-bit limbs (least significant first)
// so that no 128-bit integer type is needed. Repeated division by 10^8 peels off blocks of eight
// digits from the right; FLT_MAX has 39 digits, so five blocks suffice.
char* write_wide_integer(std::uint32_t significand, int exponent, char* out) {
  std::array<std::uint32_t, 4> limbs{};
  const auto word = static_cast<std::size_t>(exponent / 32);
  const std::uint64_t shifted = static_cast<std::uint64_t>(significand) << (exponent % 32);
  limbs[word] = static_cast<std::uint32_t>(shifted);
  if (word + 1 < limbs.size()) limbs[word + 1] = static_cast<std::uint32_t>(shifted >> 32);

  std::array<std::uint32_t, 5> blocks{};
  std::size_t block_count = 0;
  std::size_t top = word + 1 < limbs.size() ? word + 1 : word;
  while (true) {
    std::uint64_t remainder = 0;
    for (std::size_t i = top + 1; i-- > 0;) {
      const std::uint64_t current = remainder << 32 | limbs[i];
      limbs[i] = static_cast<std::uint32_t>(current / ten_to_8);
      remainder = current % ten_to_8;
    }
    blocks[block_count++] = static_cast<std::uint32_t>(remainder);
    while (top > 0 && limbs[top] == 0) --top;
    if (top == 0 && limbs[0] == 0) break;
  }
  out = write_uint32(blocks[block_count - 1], out);
  for (std::size_t i = block_count - 1; i-- > 0;) out = write_8_digits(blocks[i], out);
  return out;
}

char* write_literal(const char* text, char* out) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

}  // namespace

std::size_t write_large_answer_text(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t exponent_field = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & detail::fraction_mask;
  char* const start = out;

  if (exponent_field == detail::exponent_all_ones) {
    if (fraction != 0) return static_cast<std::size_t>(write_literal("NaN", out) - start);
    return static_cast<std::size_t>(write_literal(negative ? "-Inf" : "Inf", out) - start);
  }

  // An integer: the significand is not zero here, so a minus sign always has a digit to go with.
  const std::uint32_t significand = fraction | detail::hidden_bit;
  const int exponent = static_cast<int>(exponent_field) - detail::bias_and_width;
  if (negative) *out++ = '-';
  // The significand is below 2^24, so up to this exponent the value is below 2^64.
  constexpr int widest_64_bit_exponent = 40;
  if (exponent <= widest_64_bit_exponent) {
    out = write_uint64(static_cast<std::uint64_t>(significand) << exponent, out);
  } else {
    out = write_wide_integer(significand, exponent, out);
  }
  out = write_literal(".000000", out);
  return static_cast<std::size_t>(out - start);
}

}  // namespace conv
