// The kinds of bulk stages: the baseline, which every build has, and the vector kinds beyond it,
// each a table of the same four stages. The kind is chosen once a run, from what the processor
// has, so that one program serves every processor of its architecture; every stage is called
// through the chosen kind's table.
//
// Promise: can_run says avx2 only where its stages are built (vector/targets.hpp) and both the
// processor and the operating system run AVX2 (and the processor the population count and BMI1);
// avx512 only where, beyond that, both run AVX-512 with its byte and word instructions, the 128-
// and 256-bit forms and the byte permutations and compresses (VBMI, VBMI2), and the processor
// BMI2; neon wherever it is built (vector/targets.hpp: every 64-bit ARM has it). Each kind's stages
// give what the baseline's give, stage by stage, as BulkStages says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "conversion/bulk/batch.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv {

enum class BulkKind { baseline, avx2, avx512, neon };

// The kinds beyond the baseline, each tested against it where it runs.
inline constexpr BulkKind vector_bulk_kinds[] = {BulkKind::avx2, BulkKind::avx512, BulkKind::neon};

// One kind's stages.
struct BulkStages {
  // Stage 1: the ends of the texts in [begin, end), up to bulk_batch_size of them, as the
  // baseline finds them (text_ends.hpp); batch_readable_past bytes readable past `end`.
  void (*find_text_ends)(const char* begin, const char* end, TextEnds& ends);

  // Stage 2, the lane texts (vector/lane_texts.hpp, vector/wide_lanes.hpp): text i, for i <
  // count, runs from the byte after begin + ends[i - 1] (the byte after begin for the first) to
  // begin + ends[i]. Takes them in order, writing text i's value to values[i], and stops before a
  // text it leaves to the short cascade (one that neither its lanes nor the short cascade take,
  // or the first of a run it hands over) and after a zero; returns how many it took. Each value
  // is the one short_text_value (reading/short_text.hpp) gives. Null for the baseline, whose
  // texts all go to the short cascade.
  std::size_t (*read_lane_texts)(const char* begin, const std::uint32_t* ends, std::size_t count,
                                 float* values);

  // Stage 3: answers[i] for i < count (at most 64), the one product in binary64 of values[i] by
  // `factor` wherever x87::one_product_in_binary64 takes it, and a bit set in the result for each
  // value it declines (whose answer is left to the caller). Null for the baseline, which asks the
  // program's conversion for every answer.
  std::uint64_t (*one_products)(const float* values, std::size_t count, double factor,
                                float* answers);

  // Stage 4: the lines of `count` answers at `out`, with room for count *
  // PromptAndLead::line_room bytes, the same bytes as PromptAndLead::put_answer_line writes one
  // at a time; returns their end.
  char* (*put_answer_lines)(const float* answers, std::size_t count, const PromptAndLead& texts,
                            char* out);
};

// Whether this program and this processor can run the stages of that kind.
bool can_run(BulkKind kind);

// The fastest kind that can run here.
BulkKind best_bulk_kind();

// The stages of a kind that can run here.
const BulkStages& bulk_stages(BulkKind kind);

std::string_view bulk_kind_name(BulkKind kind);

}  // namespace conv
