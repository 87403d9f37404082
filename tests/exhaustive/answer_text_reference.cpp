#include "tests/exhaustive/answer_text_reference.hpp"

#include <array>
#include <cstdint>

namespace exhaustive {
namespace {

// A non-negative integer in 32-bit limbs, least significant first. The largest value needed is
// (2^24 - 1) * 10^6 * 2^104 < 2^148, so five limbs hold it.
using Limbs = std::array<std::uint32_t, 5>;

void shift_left(Limbs& x, int count) {
  const int words = count / 32;
  const int bits = count % 32;
  for (int i = static_cast<int>(x.size()) - 1; i >= 0; --i) {
    const std::uint64_t from = i >= words ? x[i - words] : 0;
    const std::uint64_t below = i >= words + 1 ? x[i - words - 1] : 0;
    // `below` has at most 32 bits, so shifting it right by 32 (bits == 0) leaves nothing.
    x[i] = static_cast<std::uint32_t>(from << bits | below >> (32 - bits));
  }
}

// How many limbs from the bottom hold the value: the limbs above them are zero.
int used_limbs(const Limbs& x) {
  int used = static_cast<int>(x.size());
  while (used > 0 && x[used - 1] == 0) --used;
  return used;
}

// Divides the `used` lowest limbs of x by 10^9 in place and returns the remainder: nine digits a
// division, the digits' arithmetic left to the 32-bit remainder.
std::uint32_t divide_by_billion(Limbs& x, int used) {
  constexpr std::uint64_t billion = 1'000'000'000;
  std::uint64_t remainder = 0;
  for (int i = used - 1; i >= 0; --i) {
    const std::uint64_t current = remainder << 32 | x[i];
    x[i] = static_cast<std::uint32_t>(current / billion);
    remainder = current % billion;
  }
  return static_cast<std::uint32_t>(remainder);
}

// significand * 2^exponent * 10^6, rounded to an integer, ties to even.
Limbs millionths(std::uint32_t significand, int exponent) {
  const std::uint64_t scaled = std::uint64_t{significand} * 1'000'000;  // below 2^44
  Limbs result{};
  if (exponent >= 0) {
    result[0] = static_cast<std::uint32_t>(scaled);
    result[1] = static_cast<std::uint32_t>(scaled >> 32);
    shift_left(result, exponent);
    return result;
  }
  const int shift = -exponent;
  // From 2^45 on the scaled value is below half of 2^shift: it rounds to zero.
  if (shift > 44) return result;
  const std::uint64_t quotient = scaled >> shift;
  const std::uint64_t remainder = scaled - (quotient << shift);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const bool up = remainder > half || (remainder == half && quotient % 2 == 1);
  const std::uint64_t rounded = quotient + (up ? 1 : 0);
  result[0] = static_cast<std::uint32_t>(rounded);
  result[1] = static_cast<std::uint32_t>(rounded >> 32);
  return result;
}

std::size_t copy(const char* text, char* out) {
  std::size_t length = 0;
  for (; text[length] != '\0'; ++length) out[length] = text[length];
  return length;
}

}  // namespace

std::size_t reference_answer_text(std::uint32_t bits, char* out) {
  const bool negative = bits >> 31 != 0;
  const int field = static_cast<int>(bits >> 23 & 0xFF);
  const std::uint32_t fraction = bits & 0x7FFFFF;
  if (field == 0xFF) return copy(fraction != 0 ? "NaN" : negative ? "-Inf" : "Inf", out);

  // value = significand * 2^exponent; subnormals share the exponent of the smallest normals.
  const std::uint32_t significand = field == 0 ? fraction : fraction | 0x800000;
  const int exponent = (field == 0 ? 1 : field) - 150;
  Limbs scaled = millionths(significand, exponent);

  int used = used_limbs(scaled);
  std::size_t length = 0;
  if (negative && used != 0) out[length++] = '-';
  // Digits from the last one up, nine a division; then the leading zeros of the last group taken
  // off, down to the seven digits that give the integer part one.
  char reversed[reference_text_capacity];
  std::size_t digits = 0;
  while (used != 0) {
    std::uint32_t group = divide_by_billion(scaled, used);
    used = used_limbs(scaled);
    for (int i = 0; i < 9; ++i, group /= 10)
      reversed[digits++] = static_cast<char>('0' + group % 10);
  }
  while (digits > 7 && reversed[digits - 1] == '0') --digits;
  while (digits < 7) reversed[digits++] = '0';
  while (digits > 0) {
    if (digits == 6) out[length++] = '.';
    out[length++] = reversed[--digits];
  }
  return length;
}

}  // namespace exhaustive
