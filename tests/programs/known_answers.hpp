#pragma once

#include <span>
#include <string_view>

#include "program.hpp"

namespace progtest {

// A number text and the answer text each program writes for it.
struct KnownAnswer {
  std::string_view input;
  std::string_view tesk;
  std::string_view varu;
  bool ends;  // the text reads as zero, so the program ends after this answer
};

std::span<const KnownAnswer> known_answers();

// The entry for the given text; throws when the table has none.
const KnownAnswer& known_answer(std::string_view input);

std::string_view answer_text(const KnownAnswer& known, Which which);

}  // namespace progtest
