// The bulk path's fourth stage with AVX-512, eight answers at a time: the millionths of each by
// one binary64 product, their digits in one register, and each line stored in fixed-size pieces.
//
// Promise: the same bytes as put_answer_lines (bulk_path.hpp) for the same answers, within the
// same room for each line (PromptAndLead::line_room). Built only where CONV_BULK_AVX512 is set,
// run only where can_run(BulkInstructions::avx512).
#pragma once

#include <cstddef>

#include "conversion/bulk/instructions.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv {

#if CONV_BULK_AVX512
char* put_answer_lines_avx512(const float* answers, std::size_t count, const PromptAndLead& texts,
                              char* out);
#endif

}  // namespace conv
