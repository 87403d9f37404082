// The conversion loop written plainly, one pass per number, to check the programs' loop against.
//
// Promise: each pass writes the prompt, reads one number with the bytewise reader from a source
// that hands out one byte at a time, and writes its answer line; a text that is not a number gets
// its message on standard error instead; a zero ends the loop after its answer line, and the end
// of input after a line end that completes the pending prompt's line. The exit status is 1 after
// any skipped text, else 0. Every prompt, answer line, message and the last line end is a write
// of its own, made as soon as the loop has it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

// One pass's read: the furthest byte it looked at (the input's size when it met the end of
// input there), and how many bytes had been written to both streams before it.
struct ReferenceLook {
  std::size_t last_byte;
  std::size_t written_before;
};

struct ReferenceRun {
  std::vector<std::pair<int, std::string>> writes;  // (descriptor, text)
  std::vector<ReferenceLook> looks;                 // one per pass, in order
  int status;
};

ReferenceRun reference_loop(std::string_view input, std::string_view name, std::string_view prompt,
                            float (*convert)(float));

}  // namespace fuzz
