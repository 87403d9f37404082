// A converter's answer by one product where that is certain to equal the two steps' answer (in
// hardware binary64 where double arithmetic is exact binary64, in 64-bit integers otherwise), and
// by the two steps themselves where it is not.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "conversion/numeric/hardware_binary64.hpp"
#include "conversion/x87/extended.hpp"
#include "conversion/x87/one_product_in_binary64.hpp"
#include "conversion/x87/one_product_in_integers.hpp"

namespace conv::x87 {

// The factor of the one product, in the form each way takes it (length_constants.hpp).
struct OneProductFactor {
  double binary64;
  Extended extended;
};

template <class TwoSteps>
inline float one_product_or_two_steps(float x, OneProductFactor factor, TwoSteps two_steps) {
  if constexpr (hardware_binary64) {
    if (const std::optional<float> quick = one_product_in_binary64(x, factor.binary64)) {
      return *quick;
    }
  } else {
    if (const std::optional<std::uint32_t> quick =
            one_product_in_integers(std::bit_cast<std::uint32_t>(x), factor.extended)) {
      return std::bit_cast<float>(*quick);
    }
  }
  return two_steps(x);
}

}  // namespace conv::x87
