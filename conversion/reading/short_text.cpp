#include "conversion/reading/short_text.hpp"

namespace conv {

std::optional<ShortNumber> read_short_digits(const char* p, const char* limit, bool negative) {
  // Too many digits wrap n around (harmlessly: unsigned) and are sent back below.
  std::uint64_t n = 0;
  const char* const integer = p;
  p = take_digits(p, n);
  std::ptrdiff_t digits = p - integer;
  int q = 0;
  if (*p == '.') {
    const char* const fraction = ++p;
    p = take_digits(p, n);
    q = -static_cast<int>(p - fraction);
    digits -= q;
  }
  if (p >= limit || digits == 0 || digits > digits_in_64_bits ||
      continues_significand_bytes[static_cast<unsigned char>(*p)]) {
    return std::nullopt;
  }
  return ShortNumber{
      std::bit_cast<float>(with_sign<Binary32>(short_decimal_to_binary32(n, q), negative)), p};
}

}  // namespace conv
