// The avx2 kind: the bulk stages with AVX2, four numbers a step where a stage works on numbers: the
// text ends of a window by two 32-byte compares and the population count; four lane texts in one
// 256-bit register, four paired texts in two and two wide texts in one; four one products; four
// answers' digits.
//
// Promise: each stage as BulkStages (kinds.hpp) says. Built only where CONV_BULK_X86_64 is set
// (vector/targets.hpp), run only where can_run(BulkKind::avx2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/bulk/batch.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv::avx2 {

void find_text_ends(const char* begin, const char* end, TextEnds& ends);

std::size_t read_lane_texts(const char* begin, const std::uint32_t* ends, std::size_t count,
                            float* values);

std::uint64_t one_products(const float* values, std::size_t count, double factor, float* answers);

char* put_answer_lines(const float* answers, std::size_t count, const PromptAndLead& texts,
                       char* out);

}  // namespace conv::avx2
