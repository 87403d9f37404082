#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace progtest {

enum class Which { tesk, varu };

// One converter program as the tests see it: how to start it and the fixed texts it writes.
struct Program {
  Which which;
  std::string name;    // as it names itself in messages
  std::string prompt;  // written before every read, no line end after it
  // The emulator words (if any), then the program's path: the argv prefix of every run.
  std::vector<std::string> command;
};

// The program under test, located through the test environment (TESK_PROGRAM / VARU_PROGRAM,
// and PROGRAM_EMULATOR, a blank-separated prefix for cross builds). Throws when the path is unset.
const Program& program(Which which);

std::string_view to_string(Which which);

// How test failures name the program.
void PrintTo(Which which, std::ostream* out);

}  // namespace progtest
