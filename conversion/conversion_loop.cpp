#include "conversion/conversion_loop.hpp"

#include <array>
#include <cstring>
#include <memory>

#include "conversion/answer_text.hpp"
#include "conversion/byte_streams.hpp"
#include "conversion/number_reader.hpp"

namespace conv {
namespace {

constexpr std::string_view answer_lead = "  Ans:";

// The prompt, padded so that it goes out as one fixed-size copy (a few wide moves rather than a
// call whose length is known only at run time); a longer one is written as it is.
class PaddedPrompt {
 public:
  explicit PaddedPrompt(std::string_view prompt) : text_(prompt) {
    if (prompt.size() <= block_.size()) std::memcpy(block_.data(), prompt.data(), prompt.size());
  }

  void write_to(OutputBuffer& out) const {
    if (text_.size() > block_.size()) {
      out.write(text_);
      return;
    }
    std::memcpy(out.reserve(block_.size()), block_.data(), block_.size());
    out.commit(text_.size());
  }

 private:
  std::string_view text_;
  std::array<char, 64> block_{};
};

void write_answer_line(OutputBuffer& out, float answer) {
  char* line = out.reserve(answer_lead.size() + max_answer_text + 1);
  std::memcpy(line, answer_lead.data(), answer_lead.size());
  std::size_t length = answer_lead.size();
  length += write_answer_text(answer, line + length);
  line[length++] = '\n';
  out.commit(length);
  out.end_of_piece();
}

void report(const SystemCalls& calls, int descriptor, const std::string& message) {
  // Nothing is left to tell of a failure to write a message; the exit status still says it.
  calls.write_all(descriptor, message.data(), message.size());
}

std::string failure_message(std::string_view name, std::string_view what, int error) {
  std::string message(name);
  message.append(": ").append(what).append(": ").append(error_text(error)).append("\n");
  return message;
}

}  // namespace

std::string not_a_number_message(std::string_view name, std::string_view text) {
  constexpr char hex_digits[] = "0123456789ABCDEF";
  std::string message(name);
  message.append(": not a number: ");
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte <= 0x7E) {
      message.push_back(c);
    } else {
      message.append("\\x").push_back(hex_digits[byte >> 4]);
      message.push_back(hex_digits[byte & 0xF]);
    }
  }
  message.push_back('\n');
  return message;
}

int run_conversion_loop(const Converter& converter, const SystemCalls& calls,
                        StandardStreams streams) {
  // The buffers are large; they live on the heap rather than on a small stack.
  const auto in = std::make_unique<InputBuffer>(calls, streams.input);
  const auto out = std::make_unique<OutputBuffer>(calls, streams.output);
  const PaddedPrompt prompt(converter.prompt);
  bool skipped_text = false;
  float value = 1.0f;
  while (value != 0.0f) {
    prompt.write_to(*out);
    out->end_of_piece();
    // The common case first, straight from the buffer; peek() refills it when it is empty.
    if (in->peek() == end_of_input || !read_short_number(*in, value)) {
      const ReadResult read = read_number_bytewise(*in);
      if (read.outcome == ReadOutcome::end_of_input) {
        out->write("\n");
        break;
      }
      if (read.outcome == ReadOutcome::not_a_number) {
        // What was written before the message goes first, so that the two stay in order when
        // they share a destination.
        out->flush();
        report(calls, streams.error,
               not_a_number_message(converter.name, std::string_view(read.text, read.text_length)));
        skipped_text = true;
        continue;
      }
      value = read.value;
    }
    write_answer_line(*out, converter.convert(value));
  }

  const int write_error = out->finish();
  int status = skipped_text ? 1 : 0;
  if (in->error() != 0) {
    report(calls, streams.error, failure_message(converter.name, "read error", in->error()));
    status = 1;
  }
  if (write_error != 0) {
    report(calls, streams.error, failure_message(converter.name, "write error", write_error));
    status = 1;
  }
  return status;
}

}  // namespace conv
