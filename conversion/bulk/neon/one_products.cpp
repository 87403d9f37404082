// Four one products a step in two registers of two binary64 lanes, each lane as
// vector/one_product_lanes.hpp says; Advanced SIMD compares 64-bit lanes as unsigned numbers, so
// the margin test is the scalar one, operation for operation.
#include "conversion/bulk/neon/neon.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_AARCH64

#include <arm_neon.h>

#include "conversion/bulk/vector/one_product_lanes.hpp"

namespace conv::neon {
namespace {

using vector_products::Test;

// All ones in each lane of the two products that is declined: where dropped - (half - margin) <=
// 2 * margin, unsigned, as in the scalar test; and where the exponent field is out of
// [lowest_field, lowest_field + binades), which for a binary64 is |p| out of [2^-126, 2^128) (the
// field grows with the magnitude), told by two compares of magnitudes: a NaN passes neither, and is
// declined, as its field is.
inline uint64x2_t declined_lanes(float64x2_t product) {
  static_assert(static_cast<int>(Test::lowest_field) - Binary64::bias == -126 &&
                static_cast<int>(Test::lowest_field + Test::binades) - Binary64::bias == 128);
  const uint64x2_t bits = vreinterpretq_u64_f64(product);
  const uint64x2_t near_half = vsubq_u64(vandq_u64(bits, vdupq_n_u64(Test::dropped_mask)),
                                         vdupq_n_u64(Test::half - Test::margin));
  const uint64x2_t in_range = vandq_u64(vcageq_f64(product, vdupq_n_f64(0x1p-126)),
                                        vcaltq_f64(product, vdupq_n_f64(0x1p128)));
  return vornq_u64(vcleq_u64(near_half, vdupq_n_u64(2 * Test::margin)), in_range);
}

// Four products into `answers`; returns the bits of the lanes declined.
inline unsigned four_products(const float* values, float64x2_t factor, float* answers) {
  const float32x4_t four = vld1q_f32(values);
  const float64x2_t low = vmulq_f64(vcvt_f64_f32(vget_low_f32(four)), factor);
  const float64x2_t high = vmulq_f64(vcvt_high_f64_f32(four), factor);
  vst1q_f32(answers, vcvt_high_f32_f64(vcvt_f32_f64(low), high));
  // Each lane's mask narrowed to 32 bits, then a bit a lane by its weight.
  const uint32x4_t declined =
      vcombine_u32(vmovn_u64(declined_lanes(low)), vmovn_u64(declined_lanes(high)));
  const uint32x4_t weights = {1, 2, 4, 8};
  return vaddvq_u32(vandq_u32(declined, weights));
}

}  // namespace

std::uint64_t one_products(const float* values, std::size_t count, double factor, float* answers) {
  const float64x2_t factors = vdupq_n_f64(factor);
  return vector_products::one_products_by_fours(values, count, answers,
                                                [factors](const float* four, float* four_answers) {
                                                  return four_products(four, factors, four_answers);
                                                });
}

}  // namespace conv::neon

#endif
