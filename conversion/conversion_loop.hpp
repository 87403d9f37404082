// The conversion loop both programs run: prompt, read a number, write its answer line, and
// again, until the number read is zero or the input ends.
//
// Promise beyond the bare loop: a text that is not a number is skipped with a message on
// standard error and no answer line; the end of input ends the loop with the pending prompt's
// line completed; the first failed write ends it at once, with no more input read. At a zero,
// the input read past it is given back to a regular file, for the next program. A failed read,
// write or give-back is reported at the end, and the exit status is 1 after any of these, or
// after a skipped text (0 otherwise).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/bulk/bulk_path.hpp"
#include "conversion/io/byte_streams.hpp"
#include "conversion/io/platform_io.hpp"
#include "conversion/reading/number_reader.hpp"
#include "conversion/writing/answer_text.hpp"

namespace conv {

// "NAME: not a number: TEXT\n", with every byte outside printable ASCII shown as \xHH and a
// backslash as \\, so that what is shown reads back as one text only.
std::string not_a_number_message(std::string_view name, std::string_view text);

namespace detail {

// The rare paths, out of line: the message for a text that is not a number, and the end of the
// loop with its reports and exit status (at_zero: the loop ended at a zero).
void report_not_a_number(const SystemCalls& calls, std::string_view name, const ReadResult& read);
int finish_loop(std::string_view name, const SystemCalls& calls, InputBuffer& in, OutputBuffer& out,
                bool skipped_text, bool at_zero);

}  // namespace detail

// The loop with the conversion known at compile time, so that it is compiled into the loop.
template <class Convert>
int run_conversion_loop(std::string_view name, std::string_view prompt, Convert convert,
                        const SystemCalls& calls = platform_system_calls()) {
  // The buffers are large; they live on the heap rather than on a small stack.
  const auto in = std::make_unique<InputBuffer>(calls, standard_input);
  const auto out = std::make_unique<OutputBuffer>(calls, standard_output, in.get());
  const PromptAndLead texts(prompt);
  // Output collected in a block leaves only when the block is full or at the end, so the numbers
  // already complete in the input buffer can be taken in bulk. On a terminal each pass reads one
  // number, with its prompt out before the read and its answer line right after.
  const bool bulk = !out->write_through();
  bool skipped_text = false;
  float value = 1.0f;
  // A failed write has stopped the input; the loop ends with the pass.
  while (value != 0.0f && !out->failed()) {
    if (bulk) {
      if (const std::optional<float> last = convert_buffered_numbers(*in, *out, texts, convert)) {
        value = *last;
        continue;
      }
    }
    // One number the general way: the prompt, then the read, which may wait for input.
    out->write(texts.prompt());
    out->flush_if_terminal();
    const ReadResult read = read_number(*in);
    if (read.outcome == ReadOutcome::end_of_input) {
      out->write("\n");
      break;
    }
    if (read.outcome == ReadOutcome::not_a_number) {
      // What was written before the message goes first, so that the two stay in order when they
      // share a destination.
      out->flush();
      detail::report_not_a_number(calls, name, read);
      skipped_text = true;
      continue;
    }
    value = read.value;
    char* const line = out->reserve(PromptAndLead::line_room);
    char* const end = texts.put_answer_line(PromptAndLead::From::lead, convert(value), line);
    out->commit(static_cast<std::size_t>(end - line));
    out->flush_if_terminal();
  }
  return detail::finish_loop(name, calls, *in, *out, skipped_text, value == 0.0f);
}

}  // namespace conv
