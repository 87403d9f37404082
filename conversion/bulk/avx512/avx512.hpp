// The avx512 kind: the bulk stages with AVX-512, eight numbers a step where a stage works on
// numbers: the text ends of a window by one compare into a mask and one compress of the byte
// indexes; eight lane texts in one 512-bit register and eight paired texts in two, classified by
// byte tables, and four wide texts in one, classified by byte masks; eight one products, the
// margin test by unsigned compares into masks; eight answers' digits.
//
// Promise: each stage as BulkStages (kinds.hpp) says. Built only where CONV_BULK_X86_64 is set
// (vector/targets.hpp), run only where can_run(BulkKind::avx512).
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/bulk/batch.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv::avx512 {

void find_text_ends(const char* begin, const char* end, TextEnds& ends);

std::size_t read_lane_texts(const char* begin, const std::uint32_t* ends, std::size_t count,
                            float* values);

std::uint64_t one_products(const float* values, std::size_t count, double factor, float* answers);

char* put_answer_lines(const float* answers, std::size_t count, const PromptAndLead& texts,
                       char* out);

}  // namespace conv::avx512
