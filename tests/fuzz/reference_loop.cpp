/*
 * Plays the loop in memory instead of on real descriptors: each pass appends its writes to a list
 * through one helper, which also keeps the running byte total, and notes where the read stopped
 * against that total.
 */
#include "tests/fuzz/reference_loop.hpp"

#include "conversion/conversion_loop.hpp"
#include "conversion/reading/number_reader.hpp"
#include "tests/string_source.hpp"
#include "tests/support.hpp"

namespace fuzz {

ReferenceRun reference_loop(std::string_view input, std::string_view name, std::string_view prompt,
                            float (*convert)(float)) {
  ReferenceRun run{{}, {}, 0};
  std::size_t written = 0;
  const auto write = [&](int descriptor, std::string text) {
    written += text.size();
    run.writes.emplace_back(descriptor, std::move(text));
  };
  conv::StringSource in(input);
  for (;;) {
    write(1, std::string(prompt));
    // Taken after the prompt and before the read, so the prompt counts among the bytes due out
    // before this read.
    const std::size_t written_before = written;
    const conv::ReadResult read = conv::read_number_bytewise(in);
    // The reader stops by looking at the byte after the last one it takes, or at the end there.
    run.looks.push_back({in.position(), written_before});
    if (read.outcome == conv::ReadOutcome::end_of_input) {
      write(1, "\n");
      break;
    }
    if (read.outcome == conv::ReadOutcome::not_a_number) {
      write(2, std::string(
                   conv::not_a_number_message(name, std::string_view(read.text, read.text_length))
                       .view()));
      run.status = 1;
      continue;
    }
    write(1, "  Ans:" + support::answer_text(convert(read.value)) + "\n");
    // A negative zero compares equal too, so "-0" also ends the loop, after its answer line.
    if (read.value == 0.0f) break;
  }
  return run;
}

}  // namespace fuzz
