#include "conversion/conversion_loop.hpp"

#include <memory>

#include "conversion/answer_text.hpp"
#include "conversion/byte_streams.hpp"
#include "conversion/number_reader.hpp"

namespace conv {
namespace {

constexpr std::string_view answer_lead = "  Ans:";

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
  bool skipped_text = false;
  float value = 1.0f;
  while (value != 0.0f) {
    out->write(converter.prompt);
    out->end_of_piece();
    const ReadResult read = read_number(*in);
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
