// The conversion loop both programs run: prompt, read a number, write its answer line, and
// again, until the number read is zero or the input ends.
//
// Promise beyond the bare loop: a text that is not a number is skipped with a message on
// standard error and no answer line; the end of input ends the loop with the pending prompt's
// line completed; a failed read or write is reported at the end, and the exit status is 1 after
// any of these (0 otherwise).
#pragma once

#include <string>
#include <string_view>

#include "conversion/platform_io.hpp"

namespace conv {

struct Converter {
  std::string_view name;    // the program's name, which starts its messages
  std::string_view prompt;  // written before each read, with no line end
  float (*convert)(float);
};

struct StandardStreams {
  int input = 0;
  int output = 1;
  int error = 2;
};

// Runs the loop to its end and returns the process's exit status.
int run_conversion_loop(const Converter& converter,
                        const SystemCalls& calls = platform_system_calls(),
                        StandardStreams streams = {});

// "NAME: not a number: TEXT\n", with every byte outside printable ASCII shown as \xHH.
std::string not_a_number_message(std::string_view name, std::string_view text);

}  // namespace conv
