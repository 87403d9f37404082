/*
 * Sends each stage of a batch to the vector code that `instructions` names, where the build has
 * it, and otherwise runs the baseline over the same arrays. The offsets from the first stage bound
 * the texts of the second, whose count tells the caller how many values to convert and write.
 * Nothing here tests the processor, so the caller must pass a kind that can run.
 */
#include "conversion/bulk/bulk_path.hpp"

#include "conversion/bulk/answer_lines_avx2.hpp"
#include "conversion/bulk/answer_lines_avx512.hpp"
#include "conversion/bulk/short_texts_avx2.hpp"
#include "conversion/bulk/short_texts_avx512.hpp"
#include "conversion/bulk/text_ends_avx2.hpp"
#include "conversion/bulk/text_ends_avx512.hpp"
#include "conversion/reading/short_text.hpp"

namespace conv {

void find_batch_text_ends(const char* begin, const char* end, TextEnds<bulk_batch_size>& ends,
                          [[maybe_unused]] BulkInstructions instructions) {
#if CONV_BULK_AVX512
  if (instructions == BulkInstructions::avx512) return find_text_ends_avx512(begin, end, ends);
#endif
#if CONV_BULK_AVX2
  if (instructions == BulkInstructions::avx2) return find_text_ends_avx2(begin, end, ends);
#endif
  // Also the way for a vector kind whose branch is compiled out.
  find_text_ends(begin, end, ends);
}

#if CONV_BULK_AVX2
namespace {

// The vector texts' stage of a kind that has vector stages.
std::size_t read_vector_short_texts(const char* begin, const TextEnds<bulk_batch_size>& ends,
                                    std::array<float, bulk_batch_size>& values,
                                    BulkInstructions instructions) {
#if CONV_BULK_AVX512
  if (instructions == BulkInstructions::avx512) {
    return read_short_texts_avx512(begin, ends.offsets.data(), ends.count, values.data());
  }
#endif
  return read_short_texts_avx2(begin, ends.offsets.data(), ends.count, values.data());
}

}  // namespace
#endif

std::size_t read_short_texts(const char* begin, const TextEnds<bulk_batch_size>& ends,
                             std::array<float, bulk_batch_size>& values,
                             [[maybe_unused]] BulkInstructions instructions) {
  std::size_t count = 0;
  const char* from = begin;
#if CONV_BULK_AVX2
  // The vector stage takes the texts it can; the first it cannot take, and those after it, go on
  // here.
  if (has_vector_stages(instructions) && ends.count != 0) {
    count = read_vector_short_texts(begin, ends, values, instructions);
    // With nothing taken, count - 1 would wrap around, so `from` stays at begin.
    if (count != 0) {
      // A zero ends the batch, so the baseline must not go on after it. Only the last value is
      // tested, which relies on the vector stage stopping at a zero.
      if (values[count - 1] == 0.0f) return count;
      // After three texts taken, the fourth is read from offsets[2].
      from = begin + ends.offsets[count - 1];
    }
  }
#endif
  while (count < ends.count) {
    const char* const end = begin + ends.offsets[count];
    const std::optional<float> value = short_text_value(from, end);
    // Left uncounted, this text stays in the input for the general reader.
    if (!value) break;
    values[count++] = *value;
    // Tested after the store, so the zero is counted and gets its answer line.
    if (*value == 0.0f) break;
    from = end;
  }
  return count;
}

char* put_answer_lines(const std::array<float, bulk_batch_size>& answers, std::size_t count,
                       const PromptAndLead& texts, char* out,
                       [[maybe_unused]] BulkInstructions instructions) {
#if CONV_BULK_AVX512
  if (instructions == BulkInstructions::avx512) {
    return put_answer_lines_avx512(answers.data(), count, texts, out);
  }
#endif
#if CONV_BULK_AVX2
  // The avx2 kind: the avx512 one has gone above.
  if (has_vector_stages(instructions)) {
    return put_answer_lines_avx2(answers.data(), count, texts, out);
  }
#endif
  for (std::size_t i = 0; i < count; ++i) {
    // Each line starts where the one before ended.
    out = texts.put_answer_line(PromptAndLead::From::prompt, answers[i], out);
  }
  return out;
}

}  // namespace conv
