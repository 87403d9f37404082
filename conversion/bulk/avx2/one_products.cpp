// Four one products a step, each lane as vector/one_product_lanes.hpp says. AVX2 compares 64-bit
// lanes only as signed numbers; an unsigned u <= c is the signed u - 2^63 <= c - 2^63
// (subtracting 2^63 modulo 2^64 flips the top bit, which maps the unsigned order onto the signed
// one), and the 2^63 is folded into the constant that the test subtracts anyway, so each unsigned
// comparison stays one subtraction and one compare.
#include "conversion/bulk/avx2/avx2.hpp"
#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include "conversion/bulk/vector/one_product_lanes.hpp"

namespace conv::avx2 {
namespace {

using vector_products::lane;
using vector_products::Test;

// 2^63 as a 64-bit lane, and x - 2^63 for x in [0, 2^63) (in the two's complement wrap-around).
constexpr long long top_bit = static_cast<long long>(0x8000'0000'0000'0000ULL);
constexpr long long less_top_bit(long long x) {
  return x + top_bit;
}

// Four products into `answers`; returns the bits of the lanes declined.
CONV_AVX2_TARGET inline unsigned four_products(const float* values, __m256d factor,
                                               float* answers) {
  const __m256d product = _mm256_mul_pd(_mm256_cvtps_pd(_mm_loadu_ps(values)), factor);
  const __m256i bits = _mm256_castpd_si256(product);
  // Declined when dropped - (half - margin) <= 2 * margin, unsigned.
  const __m256i near_half =
      _mm256_sub_epi64(_mm256_and_si256(bits, _mm256_set1_epi64x(lane(Test::dropped_mask))),
                       _mm256_set1_epi64x(less_top_bit(lane(Test::half - Test::margin))));
  const __m256i near_tie =
      _mm256_cmpgt_epi64(_mm256_set1_epi64x(less_top_bit(lane(2 * Test::margin + 1))), near_half);
  // Declined when field - lowest_field >= binades, unsigned.
  const __m256i binade =
      _mm256_sub_epi64(_mm256_and_si256(_mm256_srli_epi64(bits, Binary64::fraction_bits),
                                        _mm256_set1_epi64x(lane(Binary64::max_field))),
                       _mm256_set1_epi64x(less_top_bit(lane(Test::lowest_field))));
  const __m256i out_of_range =
      _mm256_cmpgt_epi64(binade, _mm256_set1_epi64x(less_top_bit(lane(Test::binades - 1))));
  _mm_storeu_ps(answers, _mm256_cvtpd_ps(product));
  return static_cast<unsigned>(
      _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_or_si256(near_tie, out_of_range))));
}

}  // namespace

CONV_AVX2_TARGET std::uint64_t one_products(const float* values, std::size_t count, double factor,
                                            float* answers) {
  const __m256d factors = _mm256_set1_pd(factor);
  return vector_products::one_products_by_fours(
      values, count, answers, [factors](const float* four, float* four_answers) CONV_AVX2_TARGET {
        return four_products(four, factors, four_answers);
      });
}

}  // namespace conv::avx2

#endif
