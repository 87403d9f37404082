#include "conversion/reading/short_text.hpp"

#include <cstdint>
#include <optional>

#include "conversion/reading/decimal.hpp"
#include "conversion/reading/decimal_product.hpp"

namespace conv {
namespace {

// The end of the run of digits at p, eight at a time.
const char* skip_digits(const char* p) {
  for (;;) {
    const int count = leading_digit_count(load_eight_bytes(p));
    p += count;
    if (count < 8) return p;
  }
}

// The first digits_in_64_bits significant digits of the integer digits [integer, integer_end)
// followed by the fraction digits from `fraction` on, after `zeros` leading zeros, as an integer.
std::uint64_t leading_significant_digits(const char* integer, const char* integer_end,
                                         const char* fraction, std::ptrdiff_t zeros) {
  const std::ptrdiff_t integer_digits = integer_end - integer;
  const char* p = zeros < integer_digits ? integer + zeros : fraction + (zeros - integer_digits);
  std::uint64_t n = 0;
  for (int taken = 0; taken < digits_in_64_bits; ++taken, ++p) {
    if (p == integer_end) p = fraction;
    n = n * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  return n;
}

// The binary32 of a binary64 with the sign, as a float.
float signed_binary32(std::uint64_t binary64, bool negative) {
  return std::bit_cast<float>(with_sign<Binary32>(binary64_to_binary32(binary64), negative));
}

// Far enough beyond the table that the product gives zero or infinity for every w < 2^64.
int clamped_exponent(std::int64_t q) {
  return static_cast<int>(q < -1000 ? -1000 : q > 1000 ? 1000 : q);
}

}  // namespace

std::optional<ShortNumber> read_decimal_text(const char* p, const char* limit, bool negative) {
  // Step 1: the significand, digits with at most one point, located first and valued after.
  const char* const integer = p;
  const char* const integer_end = skip_digits(p);
  const char* fraction = integer_end;
  const char* fraction_end = integer_end;
  if (is_point(*integer_end)) {
    fraction = integer_end + 1;
    fraction_end = skip_digits(fraction);
  }
  p = fraction_end;
  const std::ptrdiff_t integer_digits = integer_end - integer;
  const std::ptrdiff_t fraction_digits = fraction_end - fraction;
  if (integer_digits + fraction_digits == 0) return std::nullopt;

  // Step 2: an exponent, when a digit follows the marker or its sign. Other forms ("1e", "1e+",
  // "1.5.5", an exponent of more digits than can matter) are left to the general reader.
  std::int64_t exponent = 0;
  if (is_exponent_marker(*p)) {
    const bool exponent_negative = p[1] == '-';
    const char* const digits = p + (is_sign(p[1]) ? 2 : 1);
    std::uint64_t magnitude = 0;
    p = take_digits(digits, magnitude);
    // Nine digits keep the magnitude below 10^9: beyond every exponent that can matter, and far
    // from overflowing a sum with the digit counts of a buffered text.
    if (p == digits || p - digits > 9) return std::nullopt;
    exponent = exponent_negative ? -static_cast<std::int64_t>(magnitude)
                                 : static_cast<std::int64_t>(magnitude);
    if (is_point(*p)) return std::nullopt;
  } else if (continues_significand_bytes[static_cast<unsigned char>(*p)]) {
    return std::nullopt;
  }
  if (p >= limit) return std::nullopt;

  // Step 3: the value. Leading zeros move no significant digit.
  const char* first = integer;
  while (first != integer_end && *first == '0') ++first;
  std::ptrdiff_t zeros = first - integer;
  if (first == integer_end) {
    const char* f = fraction;
    while (f != fraction_end && *f == '0') ++f;
    zeros += f - fraction;
  }
  const std::ptrdiff_t significant = integer_digits + fraction_digits - zeros;
  if (significant == 0) return ShortNumber{with_sign(0.0f, negative), p};
  if (significant <= digits_in_64_bits) {
    std::uint64_t n = 0;
    take_digits(integer, n);
    take_digits(fraction, n);
    const std::int64_t q = exponent - fraction_digits;
    if (q >= -digits_in_64_bits && q <= digits_in_64_bits) {
      // Normal or zero in binary32 here: both roundings at once.
      const std::uint32_t bits = short_decimal_to_binary32(n, static_cast<int>(q));
      return ShortNumber{std::bit_cast<float>(with_sign<Binary32>(bits, negative)), p};
    }
    const std::optional<std::uint64_t> product =
        decimal_product_to_binary64(n, clamped_exponent(q));
    if (!product) return std::nullopt;
    return ShortNumber{signed_binary32(*product, negative), p};
  }
  // The number lies in [w, w + 1) * 10^q for w its first digits_in_64_bits significant digits,
  // and q the place of the last of them: where both ends round alike, so does the number.
  const std::uint64_t w = leading_significant_digits(integer, integer_end, fraction, zeros);
  const int q = clamped_exponent(exponent + integer_digits - zeros - digits_in_64_bits);
  const std::optional<std::uint64_t> low = decimal_product_to_binary64(w, q);
  if (!low || low != decimal_product_to_binary64(w + 1, q)) return std::nullopt;
  return ShortNumber{signed_binary32(*low, negative), p};
}

}  // namespace conv
