#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "child.hpp"
#include "program.hpp"

namespace progtest {

// How a whole run's input reaches the program and where its output goes.
enum class Channel {
  files,  // input from a regular file; output and error into regular files
  pipes,  // input, output and error through pipes
};

inline constexpr Channel channels[] = {Channel::files, Channel::pipes};

std::string_view to_string(Channel channel);

struct Outcome {
  std::string output;
  std::string error;
  ExitStatus status;
};

// Runs the program on the whole input to its end.
Outcome run(const Program& program, std::string_view input, Channel channel,
            const std::vector<std::string>& args = {}, Duration timeout = step_timeout);

}  // namespace progtest
