#include "conversion/writing/answer_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

namespace conv {
namespace {

constexpr std::uint32_t ten_to_8 = 100'000'000;

// v < 10^8 as eight digits, leading zeros included.
char* write_8_digits(std::uint32_t v, char* out) {
  store_eight_bytes(eight_digit_values(v) + ascii_zeros, out);
  return out + 8;
}

// v < 10^8 without its leading zeros (0 as a single 0).
char* write_up_to_8_digits(std::uint32_t v, char* out) {
  const DigitText text = without_leading_zeros(eight_digit_values(v), 8);
  store_eight_bytes(text.bytes, out);
  return out + text.length;
}

// m * 2^e for m < 2^24 and e in [0, 104]: up to 2^128, held in four 32-bit limbs (least
// significant first) so that no 128-bit integer type is needed. Repeated division by 10^8 peels
// off blocks of eight digits from the right; FLT_MAX has 39 digits, so five blocks suffice.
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
  out = write_up_to_8_digits(blocks[block_count - 1], out);
  for (std::size_t i = block_count - 1; i-- > 0;) out = write_8_digits(blocks[i], out);
  return out;
}

char* write_literal(const char* text, char* out) {
  while (*text != '\0') *out++ = *text++;
  return out;
}

}  // namespace

std::size_t write_answer_text_fallback(float value, char* out) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = (bits & Binary32::sign_bit) != 0;
  char* const start = out;

  if (Binary32::field(bits) == Binary32::max_field) {
    if ((bits & Binary32::fraction_mask) != 0) {
      return static_cast<std::size_t>(write_literal("NaN", out) - start);
    }
    return static_cast<std::size_t>(write_literal(negative ? "-Inf" : "Inf", out) - start);
  }

  // An integer: the significand is not zero here, so a minus sign always has a digit to go with.
  const Unpacked<Binary32> parts = unpack<Binary32>(bits);
  if (parts.negative) *out++ = '-';
  out = write_wide_integer(parts.significand, parts.lowest_bit_exponent, out);
  // No fraction: the point and zeros for all the decimals (an eight-byte store could run past
  // max_answer_text after 39 digits and a sign).
  *out++ = '.';
  out = std::fill_n(out, answer_decimals, '0');
  return static_cast<std::size_t>(out - start);
}

}  // namespace conv
