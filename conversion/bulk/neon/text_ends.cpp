// The text ends with Advanced SIMD: the separators of a window by four 16-byte compares, each
// byte's bit gathered by its weight and three rounds of pairwise adds, the positions by the
// baseline's bit steps (put_bit_positions).
#include "conversion/bulk/neon/neon.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_AARCH64

#include <arm_neon.h>

#include <cstdint>

#include "conversion/bulk/text_ends.hpp"

namespace conv::neon {
namespace {

// Bit i set when p[i] is 0x20 or below, for the 64 bytes from p: as the baseline's separator_mask
// (text_ends.hpp). A compare leaves 0xFF at each such byte; kept only at its weight, 2^(i mod 8),
// and added up pairwise (no two weights of a sum meet, so nothing carries), bytes 8j to 8j + 7
// become byte j of the mask, in order.
inline std::uint64_t separator_mask(const char* p) {
  const auto* const bytes = reinterpret_cast<const std::uint8_t*>(p);
  const uint8x16_t blank = vdupq_n_u8(0x20);
  const uint8x16_t weights = vreinterpretq_u8_u64(vdupq_n_u64(0x8040'2010'0804'0201));
  const auto weighed = [&](int part) {
    return vandq_u8(vcleq_u8(vld1q_u8(bytes + 16 * part), blank), weights);
  };
  const uint8x16_t halves =
      vpaddq_u8(vpaddq_u8(weighed(0), weighed(1)), vpaddq_u8(weighed(2), weighed(3)));
  return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(halves, halves)), 0);
}

}  // namespace

void find_text_ends(const char* begin, const char* end, TextEnds& ends) {
  conv::find_text_ends(begin, end, ends, [](const char* p) { return separator_mask(p); });
}

}  // namespace conv::neon

#endif
