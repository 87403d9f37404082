// The baseline kind: the bulk stages with no instructions beyond the build's target, one number
// at a time where a stage works on numbers. Every build has it, and every other kind is tested
// against it.
//
// Promise: find_text_ends and put_answer_lines as BulkStages (kinds.hpp) says. The baseline has no
// lane texts and no one products of its own: the short cascade reads every text and the program's
// conversion gives every answer (bulk_path.hpp).
#pragma once

#include <cstddef>

#include "conversion/bulk/batch.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv::baseline {

void find_text_ends(const char* begin, const char* end, TextEnds& ends);

char* put_answer_lines(const float* answers, std::size_t count, const PromptAndLead& texts,
                       char* out);

}  // namespace conv::baseline
