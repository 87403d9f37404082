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
#include <string>
#include <string_view>

#include "conversion/answer_text.hpp"
#include "conversion/byte_streams.hpp"
#include "conversion/number_reader.hpp"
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

namespace detail {

// The prompt, padded so that it goes out as one fixed-size copy (a few wide moves rather than a
// call whose length is known only at run time); a longer one is written as it is.
class PaddedPrompt {
 public:
  static constexpr std::size_t block_size = 64;

  explicit PaddedPrompt(std::string_view prompt) : text_(prompt) {
    if (fits()) std::memcpy(block_.data(), prompt.data(), prompt.size());
  }

  bool fits() const { return text_.size() <= block_size; }

  void write_to(OutputBuffer& out) const {
    if (!fits()) {
      out.write(text_);
      return;
    }
    char* const at = out.reserve(block_size);
    out.commit(static_cast<std::size_t>(put(at) - at));
  }

  // For a prompt that fits: writes it at `out`, with room for block_size bytes, and returns its
  // end.
  char* put(char* out) const {
    std::memcpy(out, block_.data(), block_size);
    return out + text_.size();
  }

 private:
  std::string_view text_;
  std::array<char, block_size> block_{};
};

inline constexpr std::string_view answer_lead = "  Ans:";
inline constexpr std::size_t max_answer_line = answer_lead.size() + max_answer_text + 1;

// Writes the answer line at `line`, with room for max_answer_line bytes, and returns its end.
inline char* put_answer_line(float answer, char* line) {
  std::memcpy(line, answer_lead.data(), answer_lead.size());
  line += answer_lead.size();
  line += write_answer_text(answer, line);
  *line = '\n';
  return line + 1;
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
  const detail::PaddedPrompt padded_prompt(prompt);
  bool skipped_text = false;
  // Output collected in a block: what the loop writes leaves only when the block is full or at
  // the end, so the numbers already complete in the input buffer can be read first and answered
  // after, a few at a time. The numbers are independent, so the processor overlaps their work.
  // On a terminal each pass reads one number, with its prompt out before the read and its
  // answer line right after.
  const bool collected = !out->write_through() && padded_prompt.fits();
  constexpr std::size_t batch_size = 16;
  constexpr std::size_t room = detail::PaddedPrompt::block_size + detail::max_answer_line;
  static_assert(batch_size * room <= stream_buffer_size);
  std::array<float, batch_size> values{};
  std::array<float, batch_size> answers{};
  float value = 1.0f;
  while (value != 0.0f) {
    std::size_t count = 0;
    bool prompt_written = false;
    if (collected) {
      // A block with no room for the next prompt leaves before the read, which may wait, as it
      // does when the prompt is written first.
      out->reserve(detail::PaddedPrompt::block_size);
      // peek() refills the buffer for the first number only; the others must be there already.
      // The batch ends after a zero, which ends the loop.
      if (in->peek() != end_of_input) {
        while (count < batch_size && read_short_number(*in, values[count]) &&
               values[count++] != 0.0f) {
        }
      }
    }
    if (count == 0) {
      padded_prompt.write_to(*out);
      out->end_of_piece();
      prompt_written = true;
      // The common case first, straight from the buffer; peek() refills it when it is empty.
      if (in->peek() == end_of_input || !read_short_number(*in, values[0])) {
        const ReadResult read = read_number_bytewise(*in);
        if (read.outcome == ReadOutcome::end_of_input) {
          out->write("\n");
          break;
        }
        if (read.outcome == ReadOutcome::not_a_number) {
          // What was written before the message goes first, so that the two stay in order when
          // they share a destination.
          out->flush();
          detail::report_not_a_number(calls, streams.error, name, read);
          skipped_text = true;
          continue;
        }
        values[0] = read.value;
      }
      count = 1;
    }
    for (std::size_t i = 0; i < count; ++i) answers[i] = convert(values[i]);
    // Room for the whole batch at once. A prompt goes with an answer line only in a collected
    // batch, where the prompt fits its block; on a terminal a pass writes its answer line alone.
    char* const start = out->reserve(count * room);
    char* end = start;
    for (std::size_t i = 0; i < count; ++i) {
      if (i != 0 || !prompt_written) end = padded_prompt.put(end);
      end = detail::put_answer_line(answers[i], end);
    }
    out->commit(static_cast<std::size_t>(end - start));
    out->end_of_piece();
    value = values[count - 1];
  }
  return detail::finish_loop(name, calls, streams, *in, *out, skipped_text);
}

}  // namespace conv
