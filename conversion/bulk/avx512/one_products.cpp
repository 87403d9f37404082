// Eight one products a step, each lane as vector/one_product_lanes.hpp says, the margin test by
// AVX-512's unsigned 64-bit compares into masks. The last values of a call that fill no eight are
// loaded and stored under a mask: the lanes past them read as zero, write nothing and are left
// out of the result.
#include "conversion/bulk/avx512/avx512.hpp"
#include "conversion/bulk/avx512/masks.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include "conversion/bulk/vector/one_product_lanes.hpp"

namespace conv::avx512 {
namespace {

using vector_products::lane;
using vector_products::Test;

// The products of the lanes of `lanes` into `answers`; returns the bits of those taken.
CONV_AVX512_TARGET inline unsigned eight_products(const float* values, __mmask8 lanes,
                                                  __m512d factor, float* answers) {
  const __m512d product = _mm512_mul_pd(
      _mm512_maskz_cvtps_pd(every_lane, _mm256_maskz_loadu_ps(lanes, values)), factor);
  const __m512i bits = _mm512_castpd_si512(product);
  // Taken when field - lowest_field < binades and dropped - (half - margin) > 2 * margin,
  // both unsigned.
  const __m512i binade = _mm512_sub_epi64(
      _mm512_and_si512(_mm512_maskz_srli_epi64(every_lane, bits, Binary64::fraction_bits),
                       _mm512_set1_epi64(lane(Binary64::max_field))),
      _mm512_set1_epi64(lane(Test::lowest_field)));
  const __mmask8 in_range =
      _mm512_mask_cmplt_epu64_mask(lanes, binade, _mm512_set1_epi64(lane(Test::binades)));
  const __m512i near_half =
      _mm512_sub_epi64(_mm512_and_si512(bits, _mm512_set1_epi64(lane(Test::dropped_mask))),
                       _mm512_set1_epi64(lane(Test::half - Test::margin)));
  const __mmask8 taken =
      _mm512_mask_cmpgt_epu64_mask(in_range, near_half, _mm512_set1_epi64(lane(2 * Test::margin)));
  _mm256_mask_storeu_ps(answers, lanes, _mm512_maskz_cvtpd_ps(every_lane, product));
  return taken;
}

}  // namespace

CONV_AVX512_TARGET std::uint64_t one_products(const float* values, std::size_t count, double factor,
                                              float* answers) {
  const __m512d factors = _mm512_set1_pd(factor);
  std::uint64_t taken = 0;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    taken |= std::uint64_t{eight_products(values + i, every_lane, factors, answers + i)} << i;
  }
  if (i < count) {
    const auto lanes = static_cast<__mmask8>((1u << (count - i)) - 1);
    taken |= std::uint64_t{eight_products(values + i, lanes, factors, answers + i)} << i;
  }
  const std::uint64_t all = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
  return all & ~taken;
}

}  // namespace conv::avx512

#endif
