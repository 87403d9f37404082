/*
 * Describes the two converters to the tests: a fixed name and prompt for each, and a command taken
 * from the environment. program() builds a description on first request and then hands out the
 * same const object, so a test that needs a different command changes its own copy.
 */
#include "program.hpp"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace progtest {
namespace {

std::string environment(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> command_for(const char* path_variable) {
  std::vector<std::string> command;
  std::istringstream emulator(environment("PROGRAM_EMULATOR"));
  // Splits at white space, so "a -b c" gives three arguments and an unset variable gives none. The
  // program's path is added whole and may contain blanks.
  for (std::string word; emulator >> word;) command.push_back(word);
  const std::string path = environment(path_variable);
  if (path.empty()) {
    throw std::runtime_error(std::string(path_variable) +
                             " is not set: run the tests through ctest, or set it to the program");
  }
  command.push_back(path);
  return command;
}

Program make(Which which) {
  if (which == Which::tesk) {
    return {which, "tesk", "[CONV TESK] Mils->Milimeter, 0=exit:", command_for("TESK_PROGRAM")};
  }
  return {which, "varu", "[CONV VARU] Milimeter->Mils, 0=exit:", command_for("VARU_PROGRAM")};
}

}  // namespace

const Program& program(Which which) {
  // Built once per process: the environment does not change while the tests run.
  if (which == Which::tesk) {
    // Only the requested program's variable has to be set. If make() throws, the static stays
    // uninitialised and the next call tries again.
    static const Program tesk = make(Which::tesk);
    return tesk;
  }
  static const Program varu = make(Which::varu);
  return varu;
}

std::string_view to_string(Which which) {
  return which == Which::tesk ? "tesk" : "varu";
}

void PrintTo(Which which, std::ostream* out) {
  *out << to_string(which);
}

}  // namespace progtest
