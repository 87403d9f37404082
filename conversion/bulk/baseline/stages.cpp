/*
 * Finds text ends through the shared routine, passing no steps of its own, and writes answer lines
 * one at a time.
 */
#include "conversion/bulk/baseline/baseline.hpp"
#include "conversion/bulk/text_ends.hpp"

namespace conv::baseline {

void find_text_ends(const char* begin, const char* end, TextEnds& ends) {
  conv::find_text_ends(begin, end, ends);
}

char* put_answer_lines(const float* answers, std::size_t count, const PromptAndLead& texts,
                       char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    // The returned pointer is where the next line starts; a count of 0 gives back `out` unchanged.
    out = texts.put_answer_line(PromptAndLead::From::prompt, answers[i], out);
  }
  return out;
}

}  // namespace conv::baseline
