#include "conversion/reading/short_text.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "conversion/numeric/hardware_binary64.hpp"
#include "conversion/reading/decimal.hpp"
#include "conversion/reading/decimal_product.hpp"

namespace conv {
namespace {

// A significand taken from the text: its first digits_in_64_bits digits as one integer (all of
// them when there are no more; leading zeros count), how many digits there are and how many
// follow the point, where its integer digits begin, and where it ends.
struct Significand {
  std::uint64_t digits_value;
  std::ptrdiff_t digits;
  std::ptrdiff_t fraction_digits;
  const char* integer;
  const char* end;
};

// Appends the run of digits at p to n, eight at a time, as long as n holds fewer than
// digits_in_64_bits digits, and counts all of them in `digits`; returns the end of the run.
// Compiled into its callers, where n and digits stay in registers.
[[gnu::always_inline]] inline const char* take_leading_digits(const char* p, std::uint64_t& n,
                                                              std::ptrdiff_t& digits) {
  for (;;) {
    const std::uint64_t bytes = load_eight_bytes(p);
    const int count = leading_digit_count(bytes);
    if (count == 0) return p;
    const std::ptrdiff_t room = digits_in_64_bits - digits;
    if (count == 8 && room >= 8) {
      n = n * 100'000'000 + digits_value(bytes, 8);
    } else if (count <= room) {
      n = n * small_powers_of_ten[count] + digits_value(bytes, count);
    } else if (room > 0) {
      n = n * small_powers_of_ten[room] + digits_value(bytes, static_cast<int>(room));
    }
    digits += count;
    p += count;
    if (count < 8) return p;
  }
}

// Where the run of digits at p ends, eight bytes a step.
const char* skip_digits(const char* p) {
  for (;;) {
    const int count = leading_digit_count(load_eight_bytes(p));
    p += count;
    if (count < 8) return p;
  }
}

// The common long shape, a point among the first eight bytes and eight digits or more after it
// ("237.96538912726427", "2.379653891272642738"), from its first eight digits, with the point
// moved out of them (first_digits): the next eight digits are one more whole load, valued on its
// own and joined once, and the next three (up to digits_in_64_bits) one more. Each load starts at
// a byte of the text or at the byte that ends it, since the bytes before it are all digits or the
// point.
[[gnu::always_inline]] inline Significand take_pointed_significand(const char* p,
                                                                   FirstDigits first) {
  const std::uint64_t second = load_eight_bytes(p + 9);
  const int second_count = leading_digit_count(second);
  std::uint64_t n = digits_value(first.bytes, 8);
  const char* end = p + 9 + second_count;
  if (second_count == 8) {
    const std::uint64_t third = load_eight_bytes(p + 17);
    const int third_count = leading_digit_count(third);
    const int taken = third_count < digits_in_64_bits - 16 ? third_count : digits_in_64_bits - 16;
    n = n * 100'000'000 + digits_value(second, 8);
    if (taken > 0) n = n * small_powers_of_ten[taken] + digits_value(third, taken);
    end = third_count < 8 ? p + 17 + third_count : skip_digits(p + 25);
  } else if (second_count > 0) {
    n = n * small_powers_of_ten[second_count] + digits_value(second, second_count);
  }
  const std::ptrdiff_t digits = (end - p) - 1;
  return Significand{n, digits, digits - first.integer_digits, p, end};
}

// Appends at most `room` digits of the run at p to n, eight at a time; returns the end of what
// it took and takes what it took from `room`.
const char* take_at_most(const char* p, std::uint64_t& n, std::ptrdiff_t& room) {
  while (room > 0) {
    const std::uint64_t bytes = load_eight_bytes(p);
    int count = leading_digit_count(bytes);
    if (count > room) count = static_cast<int>(room);
    if (count == 0) break;
    n = n * small_powers_of_ten[count] + digits_value(bytes, count);
    p += count;
    room -= count;
    if (count < 8) break;
  }
  return p;
}

// The first digits_in_64_bits significant digits of a significand (or all of them, when there
// are fewer), as an integer w, and the place of the last of them: the significand cut after them
// is w * 10^place. Leading zeros, before and after the point, are skipped.
struct LeadingDigits {
  std::uint64_t w;  // zero when every digit is
  std::ptrdiff_t place;
  bool all;  // no digit was cut
};

LeadingDigits leading_significant_digits(const Significand& s) {
  const std::ptrdiff_t integer_digits = s.digits - s.fraction_digits;
  const char* const fraction = s.integer + integer_digits + 1;
  // j counts digits from the first, over the point.
  std::ptrdiff_t j = 0;
  while (j < s.digits &&
         (j < integer_digits ? s.integer[j] : fraction[j - integer_digits]) == '0') {
    ++j;
  }
  if (j == s.digits) return {0, 0, true};
  const std::ptrdiff_t available = s.digits - j;
  const std::ptrdiff_t count = available < digits_in_64_bits ? available : digits_in_64_bits;
  std::uint64_t w = 0;
  std::ptrdiff_t room = count;
  if (j < integer_digits) take_at_most(s.integer + j, w, room);
  take_at_most(fraction + (j > integer_digits ? j - integer_digits : 0), w, room);
  return {w, integer_digits - j - count, available <= digits_in_64_bits};
}

// The binary32 nearest to a binary64, with the sign, as a float: one hardware conversion where
// it rounds as binary64_to_binary32 does.
float signed_binary32(std::uint64_t binary64, bool negative) {
  if constexpr (hardware_binary64) {
    return with_sign(static_cast<float>(std::bit_cast<double>(binary64)), negative);
  } else {
    return std::bit_cast<float>(with_sign<Binary32>(binary64_to_binary32(binary64), negative));
  }
}

// Far enough beyond the table that the product gives zero or infinity for every w < 2^64.
int clamped_exponent(std::int64_t q) {
  return static_cast<int>(q < -1000 ? -1000 : q > 1000 ? 1000 : q);
}

// What exact_value leaves to the short conversion, or where double arithmetic is not binary64
// to the product and then the short conversion: out of line, since it is rare where it is.
[[gnu::noinline]] std::optional<ShortNumber> exact_value_otherwise(std::uint64_t n, std::int64_t q,
                                                                   const char* end, bool negative) {
  if (q >= -digits_in_64_bits && q <= digits_in_64_bits) {
    // Normal or zero in binary32 here: both roundings at once, exactly.
    const std::uint32_t bits = short_decimal_to_binary32(n, static_cast<int>(q));
    return ShortNumber{std::bit_cast<float>(with_sign<Binary32>(bits, negative)), end};
  }
  if constexpr (hardware_binary64) return std::nullopt;  // the product declined in exact_value
  const std::optional<std::uint64_t> product = decimal_product_to_binary64(n, clamped_exponent(q));
  if (!product) return std::nullopt;
  return ShortNumber{signed_binary32(*product, negative), end};
}

// The nearest binary32 to the nearest binary64 of n * 10^q for n < 10^19, the text ending at
// `end`; nothing when only the exact conversion can tell. The quick ways are compiled into the
// caller.
[[gnu::always_inline]] inline std::optional<ShortNumber> exact_value(std::uint64_t n,
                                                                     std::int64_t q,
                                                                     const char* end,
                                                                     bool negative) {
  if constexpr (hardware_binary64) {
    // One hardware product or quotient: Clinger's fast path (short_decimal.hpp).
    if (n <= exact_binary64_significand_limit && q >= -exact_binary64_power_limit &&
        q <= exact_binary64_power_limit) {
      const double x = static_cast<double>(n);
      const double power = exact_binary64_powers_of_ten[static_cast<std::size_t>(q < 0 ? -q : q)];
      const float magnitude = static_cast<float>(q < 0 ? x / power : x * power);
      return ShortNumber{with_sign(magnitude, negative), end};
    }
    // Otherwise the product, its binary64 taken on to binary32 by one hardware conversion: quicker
    // than the short conversion's division. What it declines, the short conversion decides where
    // it can.
    const std::optional<std::uint64_t> product =
        decimal_product_to_binary64<SecondProduct::always>(n, clamped_exponent(q));
    if (product) return ShortNumber{signed_binary32(*product, negative), end};
  }
  return exact_value_otherwise(n, q, end, negative);
}

// The same, for the rare texts whose significant digits are few but follow many zeros.
[[gnu::noinline]] std::optional<ShortNumber> exact_value_out_of_line(std::uint64_t n,
                                                                     std::int64_t q,
                                                                     const char* end,
                                                                     bool negative) {
  return exact_value(n, q, end, negative);
}

// The text from its second part on, for a significand already taken: the exponent, if any, and
// the value. Compiled into read_longer_text, once for every shape of significand.
[[gnu::always_inline]] inline std::optional<ShortNumber> finish_decimal_text(
    const Significand& significand, const char* limit, bool negative) {
  // An exponent, when a digit follows the marker or its sign. Other forms ("1e", "1e+",
  // "1.5.5", "1e5.5", an exponent of more digits than can matter) are left to the general reader.
  const char* p = significand.end;
  std::int64_t exponent = 0;
  if (is_exponent_marker(*p)) {
    const bool exponent_negative = p[1] == '-';
    const char* const digits = p + (is_sign(p[1]) ? 2 : 1);
    // At most nine digits keep the magnitude below 10^9: beyond every exponent that can matter,
    // and far from overflowing a sum with the digit counts of a buffered text. Up to seven are
    // one load (the load starts at the byte that ends the text at the latest); more byte by byte.
    const std::uint64_t bytes = load_eight_bytes(digits);
    const int count = leading_digit_count(bytes);
    std::int64_t magnitude = 0;
    if (count < 8) {
      if (count == 0 || is_point(digits[count])) return std::nullopt;
      // Two digits, as C's %e writes them, without the general conversion's steps.
      magnitude =
          count == 2 ? (bytes & 0x0F) * 10 + ((bytes >> 8) & 0x0F) : digits_value(bytes, count);
      p = digits + count;
    } else {
      for (p = digits; is_digit(*p) && p - digits < 10; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
      }
      if (p - digits > 9 || is_digit(*p) || is_point(*p)) return std::nullopt;
    }
    exponent = exponent_negative ? -magnitude : magnitude;
  } else if (continues_significand_bytes[static_cast<unsigned char>(*p)]) {
    return std::nullopt;
  }
  if (p >= limit) return std::nullopt;

  if (significand.digits <= digits_in_64_bits) {
    return exact_value(significand.digits_value, exponent - significand.fraction_digits, p,
                       negative);
  }
  // More digits: zeros only, or the first digits_in_64_bits significant ones and no more, or a
  // number in [w, w + 1) * 10^q for w those digits; where both ends round alike, so does it.
  // Without leading zeros (the usual case), those digits are the first ones, already taken.
  const LeadingDigits leading =
      *significand.integer >= '1' && *significand.integer <= '9'
          ? LeadingDigits{significand.digits_value,
                          significand.digits - significand.fraction_digits - digits_in_64_bits,
                          false}
          : leading_significant_digits(significand);
  if (leading.w == 0) return ShortNumber{with_sign(0.0f, negative), p};
  if (leading.all) return exact_value_out_of_line(leading.w, exponent + leading.place, p, negative);
  const int q = clamped_exponent(exponent + leading.place);
  const std::optional<std::uint64_t> bits = decimal_interval_to_binary64(leading.w, q);
  if (!bits) return std::nullopt;
  return ShortNumber{signed_binary32(*bits, negative), p};
}

// The significand at p, from its first eight bytes, when it has digits.
[[gnu::always_inline]] inline Significand take_significand(const char* p, FirstDigits first) {
  if (first.digits < 8) {
    // All its digits are in the first eight bytes.
    return {digits_value(first.bytes, first.digits), first.digits,
            first.digits - first.integer_digits, p, first.end};
  }
  if (first.integer_digits < 8) return take_pointed_significand(p, first);
  // Eight integer digits or more: the rest by runs, its first digits_in_64_bits digits valued as
  // they are taken, the others only counted.
  std::uint64_t n = digits_value(first.bytes, 8);
  std::ptrdiff_t digits = 8;
  const char* end = take_leading_digits(p + 8, n, digits);
  std::ptrdiff_t fraction_digits = 0;
  if (is_point(*end)) {
    const std::ptrdiff_t integer_digits = digits;
    end = take_leading_digits(end + 1, n, digits);
    fraction_digits = digits - integer_digits;
  }
  return {n, digits, fraction_digits, p, end};
}

}  // namespace

std::optional<ShortNumber> read_longer_text(const char* p, std::uint64_t first_bytes,
                                            int integer_digits, int digits, const char* limit,
                                            bool negative) {
  if (digits == 0) return std::nullopt;
  // As first_digits finds it: after the digits, and after the point if one follows the integer
  // digits (which it does when there are fraction digits).
  const bool point = integer_digits < digits || (integer_digits < 8 && is_point(p[integer_digits]));
  const char* const end = p + digits + (point ? 1 : 0);
  return finish_decimal_text(
      take_significand(p, FirstDigits{first_bytes, integer_digits, digits, end}), limit, negative);
}

}  // namespace conv
