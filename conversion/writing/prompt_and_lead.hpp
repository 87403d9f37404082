// The answer line: the prompt, the answer lead ("  Ans:"), the answer text and the line end, by
// one call for both the bulk path and the general one.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "conversion/writing/answer_text.hpp"

namespace conv {

// The prompt and the answer lead side by side in one padded copy, so that the bulk path writes
// both as one fixed-size copy (a few wide moves rather than a call whose length is known only at
// run time). The prompt must fit the padded copy with the lead; prompts are the programs'
// constants, so that is checked when they are compiled: a longer one does not compile.
class PromptAndLead {
 public:
  static constexpr std::string_view answer_lead = "  Ans:";
  static constexpr std::size_t padded_size = 48;
  static constexpr std::size_t max_prompt = padded_size - answer_lead.size();

  static constexpr bool fits(std::string_view prompt) { return prompt.size() <= max_prompt; }

  // From a literal, as the programs pass their prompts (not explicit, so that the literal
  // converts where a PromptAndLead is asked for).
  template <std::size_t size>
  consteval PromptAndLead(const char (&prompt)[size])
      : PromptAndLead(std::string_view(prompt, size - 1)) {}

  explicit consteval PromptAndLead(std::string_view prompt) : prompt_(prompt) {
    // Not a constant expression, so a prompt too long for the padded copy stops the compilation
    // here.
    if (!fits(prompt)) throw "prompt longer than its padded copy";
    std::copy(prompt.begin(), prompt.end(), padded_.begin());
    std::copy(answer_lead.begin(), answer_lead.end(), padded_.begin() + prompt.size());
  }

  std::string_view prompt() const { return prompt_; }

  // The padded copy (the prompt, the lead, then zeros), for the vector kinds' wide moves, and the
  // length of its text.
  const std::array<char, padded_size>& padded() const { return padded_; }
  std::size_t padded_text_size() const { return prompt_.size() + answer_lead.size(); }

  // Where an answer line starts: at the prompt, when the prompt goes out with its line (the bulk
  // path), or at the lead, when the prompt went out before the read.
  enum class From { prompt, lead };

  // The room an answer line takes at most: the fixed-size stores of the padded copy and of the
  // answer text may write past the line's end, never past this.
  static constexpr std::size_t line_room = padded_size + max_answer_text + 1;

  // The answer line for `answer` at `out`, with room for line_room bytes: the prompt and the lead
  // or the lead alone, the answer text and the line end. Returns the line's end.
  char* put_answer_line(From from, float answer, char* out) const {
    if (from == From::prompt) {
      std::memcpy(out, padded_.data(), padded_size);
      out += padded_text_size();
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
  std::array<char, padded_size> padded_{};
};

}  // namespace conv
