// The fixed texts of the output lines, and the answer line's end: the prompt, the answer lead
// ("  Ans:"), the answer text and the line end.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "conversion/writing/answer_text.hpp"

namespace conv {

// The prompt and the answer lead side by side in one padded block, so that the bulk path writes
// both as one fixed-size copy (a few wide moves rather than a call whose length is known only at
// run time). The prompt must fit the block with the lead: a longer one is refused.
class PromptAndLead {
 public:
  static constexpr std::string_view answer_lead = "  Ans:";
  static constexpr std::size_t block_size = 48;
  static constexpr std::size_t max_prompt = block_size - answer_lead.size();

  explicit PromptAndLead(std::string_view prompt) : prompt_(prompt) {
    if (prompt.size() > max_prompt) throw std::length_error("prompt longer than its block");
    std::memcpy(block_.data(), prompt.data(), prompt.size());
    std::memcpy(block_.data() + prompt.size(), answer_lead.data(), answer_lead.size());
  }

  std::string_view prompt() const { return prompt_; }

  // The prompt and the lead at `out`, with room for block_size bytes; returns their end.
  char* put_prompt_and_lead(char* out) const {
    std::memcpy(out, block_.data(), block_size);
    return out + prompt_.size() + answer_lead.size();
  }

 private:
  std::string_view prompt_;
  std::array<char, block_size> block_{};
};

// The longest answer line after the prompt.
inline constexpr std::size_t max_answer_line =
    PromptAndLead::answer_lead.size() + max_answer_text + 1;

// The answer text and the line end at `out`, with room for max_answer_text + 1 bytes; returns
// their end.
inline char* put_answer_and_line_end(float answer, char* out) {
  out += write_answer_text(answer, out);
  *out = '\n';
  return out + 1;
}

}  // namespace conv
