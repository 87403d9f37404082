// The answer text: a binary32 value in six-decimal fixed form.
//
// Promise: the exact value of the float rounded to six decimals, ties to even; a minus sign only
// when a written digit is not zero; integer digits without leading zeros (the whole exact
// expansion, however large); "Inf" and "-Inf" for the infinities, "NaN" for
// a NaN (which the programs never produce). Locale-free and without
// floating-point arithmetic.
#pragma once

#include <cstddef>
#include <string>

namespace conv {

// The longest answer text: a sign, 39 integer digits, the point and six decimals.
inline constexpr std::size_t max_answer_text = 47;

// Writes the answer text for `value` at `out` (no terminating NUL) and returns its length, at most
// `max_answer_text`. The bytes after the text, up to `max_answer_text` from `out`, may be
// overwritten: short texts are stored in fixed-size pieces.
std::size_t write_answer_text(float value, char* out);

inline std::string answer_text(float value) {
  char text[max_answer_text];
  return std::string(text, write_answer_text(value, text));
}

}  // namespace conv
