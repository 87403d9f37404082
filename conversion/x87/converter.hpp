// What a program hands the conversion loop: its conversion, as a function object that the loop
// compiles in, and whether the bulk path may take its answers by vector one products.
//
// Promise: a Converter gives a float for a float, and names its one_product_factor: the binary64
// factor of its one product, where every answer it gives for a value that
// one_product_in_binary64 takes by that factor is that one product's (so the vector one products
// may give those answers in its place), or std::nullopt for a conversion that must give every
// answer itself (PlainConverter). OneProductConverter is the one converter of both programs, over
// their directions.
#pragma once

#include <concepts>
#include <optional>

#include "conversion/x87/one_product_or_two_steps.hpp"

namespace conv::x87 {

template <class Convert>
concept Converter = std::copy_constructible<Convert> && requires(const Convert convert, float x) {
  { convert(x) } -> std::same_as<float>;
  { Convert::one_product_factor } -> std::same_as<const std::optional<double>&>;
};

// A length conversion by one product where that is certain to give the two steps' answer, the two
// steps otherwise. Direction names the factor (`factor`, a OneProductFactor) and the two steps
// (`in_steps`, float to float) of one direction.
template <class Direction>
struct OneProductConverter {
  static constexpr std::optional<double> one_product_factor = Direction::factor.binary64;
  float operator()(float x) const {
    return one_product_or_two_steps(x, Direction::factor, Direction::in_steps);
  }
};

// A conversion that gives every answer itself, on purpose: the bulk path takes no vector one
// products for it (a test's conversion, say).
template <class Convert>
struct PlainConverter {
  static constexpr std::optional<double> one_product_factor = std::nullopt;
  Convert convert;
  float operator()(float x) const { return convert(x); }
};

template <class Convert>
PlainConverter(Convert) -> PlainConverter<Convert>;

}  // namespace conv::x87
