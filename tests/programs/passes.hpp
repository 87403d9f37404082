#pragma once

#include <span>
#include <string_view>

#include "program.hpp"
#include "transcript.hpp"

namespace progtest {

// What one pass of the loop did with its part of the input.
struct Pass {
  enum class Kind { number, skipped };
  Kind kind;
  // number: a text from the known answers that reads as the same value.
  // skipped: the skipped text as the message shows it.
  std::string_view text;
};

constexpr Pass number(std::string_view known_input) {
  return {Pass::Kind::number, known_input};
}
constexpr Pass skipped(std::string_view shown) {
  return {Pass::Kind::skipped, shown};
}

// The transcript of a run with these passes. Unless the last pass read a zero, the input ended
// after it.
Transcript transcript_of(const Program& program, std::span<const Pass> passes);

}  // namespace progtest
