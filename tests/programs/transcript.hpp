#pragma once

#include <cstdlib>
#include <string>
#include <string_view>

#include "child.hpp"
#include "program.hpp"

namespace progtest {

// The tested programs' text line end, after answer lines and messages: "\r\n" for programs built
// for Windows (PROGRAM_LINE_END=crlf in the environment), "\n" otherwise.
inline const std::string line_end = [] {
  const char* setting = std::getenv("PROGRAM_LINE_END");
  return setting != nullptr && std::string_view(setting) == "crlf" ? "\r\n" : "\n";
}();

// The exact bytes a run should produce, built pass by pass: what standard output and standard
// error get, what one stream holding both shows (a terminal, or 2>&1), and the exit status.
class Transcript {
 public:
  explicit Transcript(const Program& program) : program_(program) {}

  // A pass that read a number and wrote its answer text.
  Transcript& answer(std::string_view answer_text);
  // A pass that met a text that starts no number, shown in the message as `shown`.
  Transcript& skipped(std::string_view shown);
  // The input ends at a prompt.
  Transcript& end_of_input();

  const std::string& output() const { return output_; }
  const std::string& error() const { return error_; }
  const std::string& merged() const { return merged_; }
  ExitStatus status() const { return ExitStatus::exited(any_skipped_ ? 1 : 0); }

 private:
  void write_output(std::string_view bytes);

  const Program& program_;
  std::string output_;
  std::string error_;
  std::string merged_;
  bool any_skipped_ = false;
};

std::string answer_line(std::string_view answer_text);
std::string message_line(const Program& program, std::string_view message);

}  // namespace progtest
