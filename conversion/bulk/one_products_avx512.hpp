// The bulk path's third stage with AVX-512, eight values at a time: the one product of each in
// binary64 (one_product_in_binary64.hpp), its margin test as a mask register.
//
// Promise: for every value whose bit is clear in the result, the same answer as
// x87::one_product_in_binary64 gives it; the values whose bit is set are those it declines, and
// their answers are left to the caller. Only in a build where CONV_BULK_AVX512 is set, run only
// where can_run(BulkInstructions::avx512).
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/bulk/instructions.hpp"

namespace conv {

#if CONV_BULK_AVX512
// answers[i] for i < count (at most 64): returns the bits of the values declined.
std::uint64_t one_products_avx512(const float* values, std::size_t count, double factor,
                                  float* answers);
#endif

}  // namespace conv
