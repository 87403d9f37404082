/*
 * Runs a program over one complete input, through pipes or through files in a temporary directory,
 * and gathers output, error text and exit status into the same Outcome either way, so that a test
 * can loop over the channels with one set of expectations.
 */
#include "run.hpp"

#include "temp_dir.hpp"

namespace progtest {

std::string_view to_string(Channel channel) {
  return channel == Channel::files ? "files" : "pipes";
}

Outcome run(const Program& program, std::string_view input, Channel channel,
            const std::vector<std::string>& args, Duration timeout) {
  if (channel == Channel::pipes) {
    Child child(program, {.args = args}, timeout);
    child.send(input);
    // finish() comes before the results are collected, so that they hold everything the program
    // wrote.
    const ExitStatus status = child.finish();
    return {child.output(), child.error(), status};
  }
  // Declared before the child, so it is destroyed after it and outlasts the reads in the return
  // statement.
  const TempDir dir;
  write_file(dir.path("input"), input);
  const Setup setup{
      .input = Stream::file(dir.path("input")),
      .output = Stream::file(dir.path("output")),
      .error = Stream::file(dir.path("error")),
      .args = args,
  };
  Child child(program, setup, timeout);
  const ExitStatus status = child.finish();
  return {read_file(dir.path("output")), read_file(dir.path("error")), status};
}

}  // namespace progtest
