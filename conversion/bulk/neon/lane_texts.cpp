#include "conversion/bulk/neon/neon.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_AARCH64

namespace conv::neon {

std::size_t read_lane_texts(const char*, const std::uint32_t*, std::size_t, float*) {
  return 0;
}

}  // namespace conv::neon

#endif
