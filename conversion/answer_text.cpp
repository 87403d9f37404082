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

// The eight decimal digits of v < 10^8, leading zeros included, as byte values 0 to 9 with the
// first digit in the lowest byte. The divisions run in parallel lanes of one 64-bit word: two
// 32-bit lanes of four digits split by 100, then four 16-bit lanes of two digits split by 10,
// each by a multiply and shift (exact for every lane value, checked below). No lane's product
// reaches the next lane, and what a shift brings down from the next lane is masked off.
constexpr std::uint64_t eight_digit_values(std::uint32_t v) {
  const std::uint64_t quads = v / 10000 | static_cast<std::uint64_t>(v % 10000) << 32;
  const std::uint64_t hundreds = (quads * 10486 >> 20) & 0x0000007F'0000007F;
  const std::uint64_t pairs = hundreds | (quads - hundreds * 100) << 16;
  const std::uint64_t tens = (pairs * 103 >> 10) & 0x000F000F'000F000F;
  return tens | (pairs - tens * 10) << 8;
}

constexpr bool lane_divisions_are_exact = [] {
  for (std::uint64_t x = 0; x < 10000; ++x) {
    if ((x * 10486 >> 20) != x / 100) return false;
  }
  for (std::uint64_t x = 0; x < 100; ++x) {
    if ((x * 103 >> 10) != x / 10) return false;
  }
  return true;
}();
static_assert(lane_divisions_are_exact);
static_assert(eight_digit_values(12345678) == 0x08070605'04030201);

constexpr std::uint64_t ascii_zeros = 0x30303030'30303030;  // '0' in every byte

// Stores eight bytes, the lowest first, whatever the machine's byte order.
void store_eight_bytes(std::uint64_t bytes, char* out) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, bytes >>= 8) swapped = (swapped << 8) | (bytes & 0xFF);
    bytes = swapped;
  }
  std::memcpy(out, &bytes, sizeof bytes);
}

constexpr std::uint32_t micros_per_unit = 1'000'000;

struct Fixed6 {
  std::uint32_t integer;  // at most 2^23
  std::uint32_t micros;   // below 10^6
};

// m * 2^-shift (shift >= 1, m < 2^24) rounded to a multiple of 10^-6, ties to an even last digit.
// Only the fraction below the binary point is scaled by 10^6: (2^24 - 1) * 10^6 < 2^44, so the
// product fits in 64 bits and no division is needed.
Fixed6 round_to_micros(std::uint32_t significand, int shift) {
  // Even the largest fraction times 10^6 stays below 2^44 <= 2^(shift - 1) from here on: it is
  // less than half a millionth. Returning early also keeps every shift below 64.
  if (shift > 44) return {0, 0};
  const auto s = static_cast<unsigned>(shift);
  const std::uint64_t below_point = (std::uint64_t{1} << s) - 1;
  std::uint32_t integer = s < 32 ? significand >> s : 0;
  const std::uint64_t scaled = (significand & below_point) * micros_per_unit;
  auto micros = static_cast<std::uint32_t>(scaled >> s);
  const std::uint64_t dropped = scaled & below_point;
  const std::uint64_t half = std::uint64_t{1} << (s - 1);
  // Bitwise rather than short-circuit logic, so that no branch depends on the data.
  micros += static_cast<std::uint32_t>(dropped > half) |
            (static_cast<std::uint32_t>(dropped == half) & micros & 1);
  if (micros == micros_per_unit) {
    micros = 0;
    ++integer;
  }
  return {integer, micros};
}

// Fields of a binary32.
constexpr std::uint32_t fraction_mask = 0x007F'FFFF;  // 23 fraction bits
constexpr std::uint32_t hidden_bit = 0x0080'0000;     // the implicit leading 1 of normal numbers
constexpr std::uint32_t exponent_all_ones = 0xFF;     // infinities and NaNs
// value = significand * 2^(field - bias_and_width) for normal numbers; subnormals use field 1.
constexpr int bias_and_width = 127 + 23;

char* write_literal(const char* text, char* out) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

}  // namespace

std::size_t write_answer_text(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const std::uint32_t exponent_field = (bits >> 23) & 0xFF;
  const std::uint32_t fraction = bits & fraction_mask;
  char* const start = out;

  if (exponent_field == exponent_all_ones) {
    if (fraction != 0) return static_cast<std::size_t>(write_literal("NaN", out) - start);
    return static_cast<std::size_t>(write_literal(negative ? "-Inf" : "Inf", out) - start);
  }

  const std::uint32_t significand = exponent_field == 0 ? fraction : fraction | hidden_bit;
  const int exponent =
      (exponent_field == 0 ? 1 : static_cast<int>(exponent_field)) - bias_and_width;

  if (exponent < 0) {
    const Fixed6 rounded = round_to_micros(significand, -exponent);
    *out = '-';
    out += negative && (rounded.integer | rounded.micros) != 0 ? 1 : 0;
    // The integer part (below 2^24 < 10^8) goes out as eight digits shifted past its leading
    // zeros (all but a last one), and the decimals as ".dddddd" from the eight digits "00dddddd":
    // two fixed-size stores instead of loops whose length depends on the number. The bytes a
    // store puts beyond its text are overwritten by the next, or lie within max_answer_text.
    const std::uint64_t integer_digits = eight_digit_values(rounded.integer);
    const int leading_zeros = std::countr_zero(integer_digits | std::uint64_t{1} << 56) / 8;
    store_eight_bytes((integer_digits + ascii_zeros) >> (8 * leading_zeros), out);
    out += 8 - leading_zeros;
    const std::uint64_t micros_text = (eight_digit_values(rounded.micros) + ascii_zeros) >> 8;
    store_eight_bytes((micros_text & ~std::uint64_t{0xFF}) | '.', out);
    out += 7;
  } else {
    // An integer: the significand is not zero here, so a minus sign always has a digit to go with.
    if (negative) *out++ = '-';
    // The significand is below 2^24, so up to this exponent the value is below 2^64.
    constexpr int widest_64_bit_exponent = 40;
    if (exponent <= widest_64_bit_exponent) {
      out = write_uint64(static_cast<std::uint64_t>(significand) << exponent, out);
    } else {
      out = write_wide_integer(significand, exponent, out);
    }
    out = write_literal(".000000", out);
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace conv
