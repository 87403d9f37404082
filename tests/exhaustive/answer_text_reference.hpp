// An answer text worked out another way than the programs' formatter: the whole value times 10^6
// as one big integer, rounded once, then written by long division. Plain, for checking.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exhaustive {

// A sign, 39 integer digits, the point and six decimals.
inline constexpr std::size_t reference_text_capacity = 47;

// Writes the answer text of the binary32 `bits` at `out` and returns its length: the exact value
// rounded to six decimals (ties to even), a minus sign only before a digit that is not zero,
// "Inf" and "-Inf", and "NaN" for every NaN as the formatter promises.
std::size_t reference_answer_text(std::uint32_t bits, char* out);

}  // namespace exhaustive
