// What every vector kind's wide lanes share: the texts they take, and why their values are the
// reader's. A wide lane takes what the lane texts (lane_texts.hpp) cannot: the numbers real
// files write in nine to 16 bytes ("%f", "%.9g", "%e", a sign before eight bytes, a CR LF line
// end), and the lane texts' own shapes after them. Each text sits in a 128-bit lane of its own;
// a kind's kernel takes four a group (text_groups.hpp). The x86 kinds take these texts in paired
// groups first (avx2/paired_lanes.hpp, avx512/paired_lanes.hpp), and wide groups only after a
// paired group has declined most of its texts.
//
// A wide text is what lies between a separator and the next end, at most 16 bytes:
// - the bytes of 0x20 or below between two ends all come first (text_ends.hpp), and must be
//   white space (the second byte of a CR LF), which the white space check, when it has passed,
//   has seen;
// - then an optional sign, digits (at least one) with at most one point among them;
// - and an optional exponent: 'e' or 'E', an optional sign and one or two digits.
//
// Its significand's digits, the point squeezed out, give n < 10^16, and q is the exponent less
// the digits after the point. With n < 2^52 and q in [-22, 22], n * 10^q is one binary64 product
// or quotient and the conversion to binary32 rounds it on: the reader's two roundings (Clinger's
// fast path, reading/short_decimal.hpp). Every other text is declined, and its lane left to the
// short cascade. n is taken below 2^52, not 2^53, since the kernels make it a double by the 2^52
// bias (lane_texts.hpp); an exponent of three digits cannot pass |q| <= 22 with a nonzero
// significand, but for leading zeros.
//
// Promise: the constants below are the form's, for every kind's kernel.
#pragma once

#include <cstdint>

namespace conv::vector_texts {

// The longest wide text, a 128-bit lane.
inline constexpr std::uint32_t wide_text_bytes = 16;

}  // namespace conv::vector_texts
