// The bulk path: the numbers already complete in the input buffer, taken as a batch in stages
// over arrays instead of one number at a time. Each stage is a plain loop over the batch, so the
// processor overlaps the numbers' work; only the output position carries from one number to the
// next. Every stage is the chosen kind's (kinds.hpp), but the conversion, which is the program's
// own, compiled in:
//
//   1. find_text_ends    where the texts end: separators found a window of 64 bytes at a time;
//   2. read_texts        each text's value: the kind's lane texts first, then the short cascade
//                        (reading/short_text.hpp) from where they stop;
//   3. convert_values    each value's answer: the kind's one products, and the program's
//                        conversion for the values they decline (or for all, in the baseline);
//   4. put_answer_lines  each line: the prompt and the lead in one copy, then the answer text.
//
// Promise: the same output and the same bytes taken from the input as the general path, one
// number at a time, would give. The batch stops before the first text that is not of the short
// kind (the general reader takes it) and after a zero, which ends the loop. Output collected in
// a block only: on a terminal every prompt must be out before its read.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "conversion/bulk/batch.hpp"
#include "conversion/bulk/kinds.hpp"
#include "conversion/io/byte_streams.hpp"
#include "conversion/writing/prompt_and_lead.hpp"
#include "conversion/x87/converter.hpp"

namespace conv {

// The batch's bounds, which every kind's stages count on, hold for the input buffer.
static_assert(InputBuffer::readable_past >= batch_readable_past);
static_assert(stream_buffer_size + InputBuffer::readable_past < batch_offset_limit);
static_assert(bulk_batch_size * PromptAndLead::line_room <= output_block_size);

using BatchValues = std::array<float, bulk_batch_size>;

// Stage 2: the values of the texts ending at begin + ends.offsets[i], from the first on, up to
// the first that is not of the short kind and up to a zero; returns how many.
std::size_t read_texts(const char* begin, const TextEnds& ends, BatchValues& values,
                       const BulkStages& stages);

// Stage 3: the answers of the first `count` values.
template <x87::Converter Convert>
void convert_values(const BatchValues& values, std::size_t count, BatchValues& answers,
                    Convert convert, const BulkStages& stages) {
  if constexpr (Convert::one_product_factor.has_value()) {
    if (stages.one_products != nullptr) {
      // 64 at a time: the declined lanes of each part are the bits of one word.
      for (std::size_t part = 0; part < count; part += 64) {
        const std::size_t size = count - part < 64 ? count - part : 64;
        std::uint64_t declined = stages.one_products(
            values.data() + part, size, *Convert::one_product_factor, answers.data() + part);
        for (; declined != 0; declined &= declined - 1) {
          const auto i = part + static_cast<std::size_t>(std::countr_zero(declined));
          answers[i] = convert(values[i]);
        }
      }
      return;
    }
  }
  for (std::size_t i = 0; i < count; ++i) answers[i] = convert(values[i]);
}

// One batch, with the stages of a kind that can run here. Returns the last number converted, or
// nothing when no number could be taken.
template <x87::Converter Convert>
std::optional<float> convert_buffered_numbers(InputBuffer& in, OutputBuffer& out,
                                              const PromptAndLead& texts, Convert convert,
                                              const BulkStages& stages) {
  const char* const begin = in.buffered_begin();
  TextEnds ends;
  stages.find_text_ends(begin, in.buffered_end(), ends);
  BatchValues values;
  const std::size_t count = read_texts(begin, ends, values, stages);
  if (count == 0) return std::nullopt;
  BatchValues answers;
  convert_values(values, count, answers, convert, stages);
  char* const start = out.reserve(count * PromptAndLead::line_room);
  out.commit(static_cast<std::size_t>(stages.put_answer_lines(answers.data(), count, texts, start) -
                                      start));
  // The byte after the last text stays, as the reader leaves it.
  in.consume_to(begin + ends.offsets[count - 1]);
  return values[count - 1];
}

}  // namespace conv
