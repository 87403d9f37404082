// The conversion loop both programs run: prompt, read a number, write its answer line, and
// again, until the number read is zero or the input ends.
//
// Promise beyond the bare loop: a text that is not a number is skipped with a message on
// standard error and no answer line; the end of input ends the loop with the pending prompt's
// line completed; a failed read or write is reported at the end, and the exit status is 1 after
// any of these (0 otherwise).
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/answer_text.hpp"
#include "conversion/byte_streams.hpp"
#include "conversion/number_reader.hpp"
#include "conversion/platform_io.hpp"
#include "conversion/short_text.hpp"
#include "conversion/text_positions.hpp"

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

namespace detail {

// The prompt and the answer lead ("  Ans:") side by side in one padded block, so that the bulk
// path writes both as one fixed-size copy (a few wide moves rather than a call whose length is
// known only at run time). A prompt too long for the block is written as it is.
class LineTexts {
 public:
  static constexpr std::string_view answer_lead = "  Ans:";
  static constexpr std::size_t block_size = 64;

  explicit LineTexts(std::string_view prompt) : prompt_(prompt) {
    if (fits()) {
      std::memcpy(block_.data(), prompt.data(), prompt.size());
      std::memcpy(block_.data() + prompt.size(), answer_lead.data(), answer_lead.size());
    }
  }

  bool fits() const { return prompt_.size() + answer_lead.size() <= block_size; }
  std::string_view prompt() const { return prompt_; }

  // For texts that fit: the prompt and the lead at `out`, with room for block_size bytes; returns
  // their end.
  char* put_prompt_and_lead(char* out) const {
    std::memcpy(out, block_.data(), block_size);
    return out + prompt_.size() + answer_lead.size();
  }

 private:
  std::string_view prompt_;
  std::array<char, block_size> block_{};
};

// The longest answer line after the lead, and the room a whole line takes in the bulk path
// (fixed-size stores may write past the text, within this room).
inline constexpr std::size_t max_answer_line = LineTexts::answer_lead.size() + max_answer_text + 1;
inline constexpr std::size_t bulk_line_room = LineTexts::block_size + max_answer_text + 1;

// The answer text and the line end at `out`, with room for max_answer_text + 1 bytes; returns
// their end.
inline char* put_answer_and_line_end(float answer, char* out) {
  out += write_answer_text(answer, out);
  *out = '\n';
  return out + 1;
}

// The bulk path: the numbers already complete in the input buffer, in stages over arrays, each
// stage a plain loop over the batch, so that the processor overlaps the numbers' work. Only the
// output position carries from one number to the next. Returns the last number converted, or
// nothing when the first text is not of the short kind (or none is complete), which the general
// reader then takes. The batch ends after a zero, which ends the loop.
inline constexpr std::size_t bulk_batch_size = 32;
static_assert(bulk_batch_size * bulk_line_room <= stream_buffer_size);

template <class Convert>
std::optional<float> convert_buffered_numbers(InputBuffer& in, OutputBuffer& out,
                                              const LineTexts& texts, Convert convert) {
  // 1. Where the texts end: separators found 64 bytes at a time.
  const char* const begin = in.buffered_begin();
  TextEnds<bulk_batch_size> ends;
  find_text_ends(begin, in.buffered_end(), ends);

  // 2. Their values, each read from the end of the one before, up to the first text of another
  // kind and up to a zero.
  std::array<float, bulk_batch_size> values;
  std::size_t count = 0;
  const char* from = begin;
  while (count < ends.count) {
    const char* const end = begin + ends.offsets[count];
    const std::optional<float> value = short_text_value(from, end);
    if (!value) break;
    values[count++] = *value;
    from = end;
    if (*value == 0.0f) break;
  }
  if (count == 0) return std::nullopt;

  // 3. The answers.
  std::array<float, bulk_batch_size> answers;
  for (std::size_t i = 0; i < count; ++i) answers[i] = convert(values[i]);

  // 4. The lines, each a prompt, the lead, the answer text and a line end.
  char* const start = out.reserve(count * bulk_line_room);
  char* end = start;
  for (std::size_t i = 0; i < count; ++i) {
    end = put_answer_and_line_end(answers[i], texts.put_prompt_and_lead(end));
  }
  out.commit(static_cast<std::size_t>(end - start));
  // The byte after the last text stays, as the reader leaves it.
  in.consume_to(from);
  return values[count - 1];
}

// The rare paths, out of line: the message for a text that is not a number, and the end of the
// loop with its reports and exit status.
void report_not_a_number(const SystemCalls& calls, int descriptor, std::string_view name,
                         const ReadResult& read);
int finish_loop(std::string_view name, const SystemCalls& calls, StandardStreams streams,
                const InputBuffer& in, OutputBuffer& out, bool skipped_text);

}  // namespace detail

// The loop with the conversion known at compile time, so that it is compiled into the loop.
template <class Convert>
int run_conversion_loop(std::string_view name, std::string_view prompt, Convert convert,
                        const SystemCalls& calls = platform_system_calls(),
                        StandardStreams streams = {}) {
  // The buffers are large; they live on the heap rather than on a small stack.
  const auto in = std::make_unique<InputBuffer>(calls, streams.input);
  const auto out = std::make_unique<OutputBuffer>(calls, streams.output);
  const detail::LineTexts texts(prompt);
  // Output collected in a block leaves only when the block is full or at the end, so the numbers
  // already complete in the input buffer can be taken in bulk. On a terminal each pass reads one
  // number, with its prompt out before the read and its answer line right after.
  const bool bulk = !out->write_through() && texts.fits();
  bool skipped_text = false;
  float value = 1.0f;
  while (value != 0.0f) {
    if (bulk) {
      if (const std::optional<float> last =
              detail::convert_buffered_numbers(*in, *out, texts, convert)) {
        value = *last;
        continue;
      }
    }
    // One number the general way: the prompt, then the read, which may wait for input.
    out->write(texts.prompt());
    out->end_of_piece();
    const ReadResult read = read_number(*in);
    if (read.outcome == ReadOutcome::end_of_input) {
      out->write("\n");
      break;
    }
    if (read.outcome == ReadOutcome::not_a_number) {
      // What was written before the message goes first, so that the two stay in order when they
      // share a destination.
      out->flush();
      detail::report_not_a_number(calls, streams.error, name, read);
      skipped_text = true;
      continue;
    }
    value = read.value;
    char* const line = out->reserve(detail::max_answer_line);
    std::memcpy(line, detail::LineTexts::answer_lead.data(), detail::LineTexts::answer_lead.size());
    char* const end = detail::put_answer_and_line_end(convert(value),
                                                      line + detail::LineTexts::answer_lead.size());
    out->commit(static_cast<std::size_t>(end - line));
    out->end_of_piece();
  }
  return detail::finish_loop(name, calls, streams, *in, *out, skipped_text);
}

}  // namespace conv
