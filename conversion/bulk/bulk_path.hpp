// One pass of the bulk path: the numbers already complete in the input buffer, taken in stages
// over arrays instead of one number at a time. Each stage is a plain loop over the batch, so the
// processor overlaps the numbers' work; only the output position carries from one number to the
// next.
//
//   1. text_ends.hpp        where the texts end: separators found 64 bytes at a time;
//   2. short_text.hpp       each text's value, read from the end of the one before;
//   3. the conversion       each value's answer (the program's own, compiled in);
//   4. prompt_and_lead.hpp  each line: the prompt and the lead in one copy, then the answer text
//                           (answer_text.hpp) and the line end.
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

#include "conversion/bulk/instructions.hpp"
#include "conversion/bulk/one_products_avx2.hpp"
#include "conversion/bulk/one_products_avx512.hpp"
#include "conversion/bulk/text_ends.hpp"
#include "conversion/io/byte_streams.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv {

inline constexpr std::size_t bulk_batch_size = 128;

static_assert(bulk_batch_size * PromptAndLead::line_room <= output_block_size);
// The first stage reads 64 bytes from any position up to the buffered end.
static_assert(InputBuffer::readable_past >= 64);

// Stage 1, for the bulk path's batch.
void find_batch_text_ends(const char* begin, const char* end, TextEnds<bulk_batch_size>& ends,
                          BulkInstructions instructions = BulkInstructions::baseline);

// Stage 2: the values of the texts ending at begin + ends.offsets[i], from the first on, up to
// the first that is not of the short kind and up to a zero; returns how many. With avx2, the
// vector stage takes the texts it can, and the baseline stage goes on from the first it cannot
// take.
std::size_t read_short_texts(const char* begin, const TextEnds<bulk_batch_size>& ends,
                             std::array<float, bulk_batch_size>& values,
                             BulkInstructions instructions = BulkInstructions::baseline);

// Stage 4: the lines of `count` answers at `out`, with room for count * PromptAndLead::line_room
// bytes; returns their end.
char* put_answer_lines(const std::array<float, bulk_batch_size>& answers, std::size_t count,
                       const PromptAndLead& texts, char* out,
                       BulkInstructions instructions = BulkInstructions::baseline);

#if CONV_BULK_AVX2
// The one products of the vector stages of `instructions`, avx2 or avx512, as their functions
// promise: answers[i] for i < count (at most 64), and the bits of the values declined.
inline std::uint64_t vector_one_products(const float* values, std::size_t count, double factor,
                                         float* answers, BulkInstructions instructions) {
#if CONV_BULK_AVX512
  if (instructions == BulkInstructions::avx512) {
    return one_products_avx512(values, count, factor, answers);
  }
#endif
  return one_products_avx2(values, count, factor, answers);
}
#endif

// Stage 3: the answers of the first `count` values. A conversion that names its one product's
// factor (Convert::one_product_factor: the binary64 factor, whose one product it takes wherever
// one_product_in_binary64 takes it) has the one products of avx2 taken four at a time (of avx512
// eight at a time), and is asked itself only for the values declined.
template <class Convert>
void convert_values(const std::array<float, bulk_batch_size>& values, std::size_t count,
                    std::array<float, bulk_batch_size>& answers, Convert convert,
                    [[maybe_unused]] BulkInstructions instructions) {
#if CONV_BULK_AVX2
  if constexpr (requires { Convert::one_product_factor; }) {
    if (has_vector_stages(instructions)) {
      // 64 at a time: the declined lanes of each part are the bits of one word.
      for (std::size_t part = 0; part < count; part += 64) {
        const std::size_t size = count - part < 64 ? count - part : 64;
        std::uint64_t declined =
            vector_one_products(values.data() + part, size, Convert::one_product_factor,
                                answers.data() + part, instructions);
        for (; declined != 0; declined &= declined - 1) {
          const auto i = part + static_cast<std::size_t>(std::countr_zero(declined));
          answers[i] = convert(values[i]);
        }
      }
      return;
    }
  }
#endif
  for (std::size_t i = 0; i < count; ++i) answers[i] = convert(values[i]);
}

// The whole pass, with the stages of `instructions` (which must be able to run here). Returns the
// last number converted, or nothing when no number could be taken.
template <class Convert>
std::optional<float> convert_buffered_numbers(InputBuffer& in, OutputBuffer& out,
                                              const PromptAndLead& texts, Convert convert,
                                              BulkInstructions instructions) {
  const char* const begin = in.buffered_begin();
  TextEnds<bulk_batch_size> ends;
  find_batch_text_ends(begin, in.buffered_end(), ends, instructions);
  std::array<float, bulk_batch_size> values;
  const std::size_t count = read_short_texts(begin, ends, values, instructions);
  if (count == 0) return std::nullopt;
  std::array<float, bulk_batch_size> answers;
  convert_values(values, count, answers, convert, instructions);
  char* const start = out.reserve(count * PromptAndLead::line_room);
  out.commit(static_cast<std::size_t>(put_answer_lines(answers, count, texts, start, instructions) -
                                      start));
  // The byte after the last text stays, as the reader leaves it.
  in.consume_to(begin + ends.offsets[count - 1]);
  return values[count - 1];
}

}  // namespace conv
