// Eight bytes at a time as one 64-bit word, the first byte lowest, whatever the machine's byte
// order: so that digit and separator lanes can be worked on with shifts and masks that mean the
// same on little- and big-endian machines.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace conv {

// On a big-endian machine the word as loaded has the first byte highest; this turns it round.
constexpr std::uint64_t first_byte_lowest(std::uint64_t native) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i, native >>= 8) swapped = (swapped << 8) | (native & 0xFF);
    return swapped;
  } else {
    return native;
  }
}

inline std::uint64_t load_eight_bytes(const char* p) {
  std::uint64_t bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return first_byte_lowest(bytes);
}

inline void store_eight_bytes(std::uint64_t bytes, char* out) {
  const std::uint64_t native = first_byte_lowest(bytes);
  std::memcpy(out, &native, sizeof native);
}

}  // namespace conv
