// The neon kind: the bulk stages with Advanced SIMD, the vector registers of every 64-bit ARM, two
// 64-bit lanes or sixteen bytes a register: the text ends of a window by four 16-byte compares
// and pairwise adds; four lane texts in two registers, and four wide texts, one a register; four
// one products in two registers, the margin test by unsigned 64-bit compares; four answers'
// digits in two registers.
//
// Promise: each stage as BulkStages (kinds.hpp) says. Built only where CONV_BULK_AARCH64 is set
// (vector/targets.hpp), where it always runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/bulk/batch.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv::neon {

void find_text_ends(const char* begin, const char* end, TextEnds& ends);

std::size_t read_lane_texts(const char* begin, const std::uint32_t* ends, std::size_t count,
                            float* values);

std::uint64_t one_products(const float* values, std::size_t count, double factor, float* answers);

char* put_answer_lines(const float* answers, std::size_t count, const PromptAndLead& texts,
                       char* out);

}  // namespace conv::neon
