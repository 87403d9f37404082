// The answer line: the prompt, the answer lead ("  Ans:"), the answer text and the line end, by
// one call for both the bulk path and the general one.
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

  // Where an answer line starts: at the prompt, when the prompt goes out with its line (the bulk
  // path), or at the lead, when the prompt went out before the read.
  enum class From { prompt, lead };

  // The room an answer line takes at most: the fixed-size stores of the block and of the answer
  // text may write past the line's end, never past this.
  static constexpr std::size_t line_room = block_size + max_answer_text + 1;

  // The answer line for `answer` at `out`, with room for line_room bytes: the prompt and the lead
  // or the lead alone, the answer text and the line end. Returns the line's end.
  char* put_answer_line(From from, float answer, char* out) const {
    if (from == From::prompt) {
      std::memcpy(out, block_.data(), block_size);
      out += prompt_.size() + answer_lead.size();
    } else {
      std::memcpy(out, answer_lead.data(), answer_lead.size());
      out += answer_lead.size();
    }
    out += write_answer_text(answer, out);
    *out = '\n';
    return out + 1;
  }

 private:
  std::string_view prompt_;
  std::array<char, block_size> block_{};
};

}  // namespace conv
