// The conversion loop both programs run: prompt, read a number, write its answer line, and
// again, until the number read is zero or the input ends.
//
// Promise beyond the bare loop: a text that is not a number is skipped with a message on
// standard error and no answer line; the end of input ends the loop with the pending prompt's
// line completed; the first failed write ends it at once, with no more input read. At a zero,
// the input read past it is given back to a regular file, for the next program. A failed read,
// write or give-back is reported at the end, and the exit status is 1 after any of these, or
// after a skipped text (0 otherwise). Without memory for its buffers the loop reads nothing and
// says so, with status 1.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "conversion/bulk/bulk_path.hpp"
#include "conversion/io/byte_streams.hpp"
#include "conversion/io/platform_io.hpp"
#include "conversion/messages.hpp"
#include "conversion/reading/number_reader.hpp"
#include "conversion/writing/prompt_and_lead.hpp"
#include "conversion/x87/converter.hpp"

namespace conv {

// The loop with the conversion known at compile time, so that it is compiled into the loop. The
// bulk path takes the stages of the fastest kind the processor runs unless another is asked for
// (which must be able to run here: can_run).
template <x87::Converter Convert>
int run_conversion_loop(std::string_view name, const PromptAndLead& texts, Convert convert,
                        const SystemCalls& calls = platform_system_calls(),
                        BulkKind kind = best_bulk_kind()) {
  const BulkStages& stages = bulk_stages(kind);
  RunMessages messages(calls, name);
  const StreamBuffers buffers(calls);
  if (!buffers.held()) return messages.out_of_memory();
  InputBuffer* const in = buffers.in();
  OutputBuffer* const out = buffers.out();
  // Output collected in a block leaves only when the block is full or at the end, so the numbers
  // already complete in the input buffer can be taken in bulk. On a terminal each pass reads one
  // number, with its prompt out before the read and its answer line right after.
  const bool bulk = !out->write_through();
  bool at_zero = false;
  // After a failed write the loop ends with the pass, and reads nothing more.
  while (!at_zero && !out->failed()) {
    if (bulk) {
      if (const std::optional<float> last =
              convert_buffered_numbers(*in, *out, texts, convert, stages)) {
        at_zero = *last == 0.0f;
        continue;
      }
    }
    // One number the general way: the prompt, then the read, which may wait for input.
    out->write(texts.prompt());
    out->flush_if_terminal();
    if (out->failed()) break;
    const ReadResult read = read_number(*in);
    if (read.outcome == ReadOutcome::end_of_input) {
      out->write("\n");
      break;
    }
    if (read.outcome == ReadOutcome::not_a_number) {
      messages.not_a_number(read, *out);
      continue;
    }
    at_zero = read.value == 0.0f;
    char* const line = out->reserve(PromptAndLead::line_room);
    char* const end = texts.put_answer_line(PromptAndLead::From::lead, convert(read.value), line);
    out->commit(static_cast<std::size_t>(end - line));
    out->flush_if_terminal();
  }
  return messages.finish(*in, *out, at_zero);
}

}  // namespace conv
