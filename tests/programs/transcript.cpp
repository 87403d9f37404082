/*
 * Builds a run's expected bytes: each pass starts with the prompt, and merged_ receives everything
 * in call order while output_ and error_ split it by stream.
 */
#include "transcript.hpp"

namespace progtest {

std::string answer_line(std::string_view answer_text) {
  return "  Ans:" + std::string(answer_text) + std::string(line_end);
}

std::string message_line(const Program& program, std::string_view message) {
  return program.name + ": " + std::string(message) + std::string(line_end);
}

void Transcript::write_output(std::string_view bytes) {
  output_.append(bytes);
  merged_.append(bytes);
}

Transcript& Transcript::answer(std::string_view answer_text) {
  write_output(program_.prompt);
  write_output(answer_line(answer_text));
  return *this;
}

Transcript& Transcript::skipped(std::string_view shown) {
  write_output(program_.prompt);
  const std::string message = message_line(program_, "not a number: " + std::string(shown));
  // output_ gets no line end here, so in it the next pass's prompt directly follows this one.
  error_.append(message);
  merged_.append(message);
  // Stays set through later answers, so one skipped text makes status() 1.
  any_skipped_ = true;
  return *this;
}

Transcript& Transcript::end_of_input() {
  write_output(program_.prompt);
  write_output(line_end);
  return *this;
}

}  // namespace progtest
