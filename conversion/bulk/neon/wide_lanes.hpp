// The neon kind's wide lanes (vector/wide_lanes.hpp): none yet; every wide group is declined and
// left to the short cascade.
#pragma once

#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_AARCH64

#include <cstdint>

#include "conversion/bulk/vector/text_groups.hpp"

namespace conv::neon {

template <bool known_white_space>
inline vector_texts::WideGroup read_four_wide_texts(const char*, const std::uint32_t*, float*) {
  return {0xF, 0};
}

}  // namespace conv::neon

#endif
