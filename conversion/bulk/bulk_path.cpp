#include "conversion/bulk/bulk_path.hpp"

#include "conversion/reading/short_text.hpp"

namespace conv {

void find_batch_text_ends(const char* begin, const char* end, TextEnds<bulk_batch_size>& ends) {
  find_text_ends(begin, end, ends);
}

std::size_t read_short_texts(const char* begin, const TextEnds<bulk_batch_size>& ends,
                             std::array<float, bulk_batch_size>& values) {
  std::size_t count = 0;
  const char* from = begin;
  while (count < ends.count) {
    const char* const end = begin + ends.offsets[count];
    const std::optional<float> value = short_text_value(from, end);
    if (!value) break;
    values[count++] = *value;
    if (*value == 0.0f) break;
    from = end;
  }
  return count;
}

char* put_answer_lines(const std::array<float, bulk_batch_size>& answers, std::size_t count,
                       const PromptAndLead& texts, char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    out = texts.put_answer_line(PromptAndLead::From::prompt, answers[i], out);
  }
  return out;
}

}  // namespace conv
