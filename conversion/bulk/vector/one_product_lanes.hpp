// What the vector kinds' one products share: the constants of one_product_in_binary64's test as
// 64-bit lanes, and why a lane's answer is the one product's.
//
// Each lane does what one_product_in_binary64 does for one value, with the same operations in the
// same order, so the same proof holds lane by lane: the value widened to binary64 (exact), one
// multiplication rounded once to nearest, and the conversion to binary32 rounded to nearest; the
// margin test reads the same bits of the product.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conversion/bulk/vector/targets.hpp"
#include "conversion/x87/one_product_in_binary64.hpp"

namespace conv::vector_products {

using Test = x87::OneProductTest;

// A constant of the test as a 64-bit lane.
constexpr long long lane(std::uint64_t constant) {
  return static_cast<long long>(constant);
}

// The one products of `count` values (at most 64) by groups of four, as the kinds of four lanes
// take them: four(values, answers) makes a group's four answers and returns the bits of its lanes
// declined; the last few values are padded with zeros to a group, and only their own answers and
// bits kept. Returns the bits of all the values declined. Compiled into the kind's stage.
template <class Four>
[[gnu::always_inline]] CONV_VECTOR_TARGET inline std::uint64_t one_products_by_fours(
    const float* values, std::size_t count, float* answers, Four four) {
  std::uint64_t declined = 0;
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    declined |= std::uint64_t{four(values + i, answers + i)} << i;
  }
  if (i < count) {
    float four_values[4] = {};
    float four_answers[4];
    std::memcpy(four_values, values + i, (count - i) * sizeof(float));
    const unsigned lanes = four(four_values, four_answers);
    std::memcpy(answers + i, four_answers, (count - i) * sizeof(float));
    declined |= std::uint64_t{lanes & ((1u << (count - i)) - 1)} << i;
  }
  return declined;
}

}  // namespace conv::vector_products
