// What the vector kinds' one products share: the constants of one_product_in_binary64's test as
// 64-bit lanes, and why a lane's answer is the one product's.
//
// Each lane does what one_product_in_binary64 does for one value, with the same operations in the
// same order, so the same proof holds lane by lane: the value widened to binary64 (exact), one
// multiplication rounded once to nearest, and the conversion to binary32 rounded to nearest; the
// margin test reads the same bits of the product.
#pragma once

#include <cstdint>

#include "conversion/x87/one_product_in_binary64.hpp"

namespace conv::vector_products {

using Test = x87::OneProductTest;

// A constant of the test as a 64-bit lane.
constexpr long long lane(std::uint64_t constant) {
  return static_cast<long long>(constant);
}

}  // namespace conv::vector_products
