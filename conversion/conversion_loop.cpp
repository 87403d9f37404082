#include "conversion/conversion_loop.hpp"

namespace conv {
namespace {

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
    if (c == '\\') {
      message.append("\\\\");
    } else if (byte >= 0x20 && byte <= 0x7E) {
      message.push_back(c);
    } else {
      message.append("\\x").push_back(hex_digits[byte >> 4]);
      message.push_back(hex_digits[byte & 0xF]);
    }
  }
  message.push_back('\n');
  return message;
}

namespace detail {

void report_not_a_number(const SystemCalls& calls, std::string_view name, const ReadResult& read) {
  report(calls, standard_error,
         not_a_number_message(name, std::string_view(read.text, read.text_length)));
}

int finish_loop(std::string_view name, const SystemCalls& calls, InputBuffer& in, OutputBuffer& out,
                bool skipped_text, bool at_zero) {
  // A zero ends the program's use of its input: what was read past it goes back to a regular
  // file, so that the next program reading the file starts right after the zero's text.
  const int seek_error = at_zero ? in.give_back() : 0;
  const int write_error = out.finish();
  int status = skipped_text ? 1 : 0;
  if (in.error() != 0) {
    report(calls, standard_error, failure_message(name, "read error", in.error()));
    status = 1;
  }
  if (write_error != 0) {
    report(calls, standard_error, failure_message(name, "write error", write_error));
    status = 1;
  }
  if (seek_error != 0) {
    report(calls, standard_error, failure_message(name, "seek error", seek_error));
    status = 1;
  }
  return status;
}

}  // namespace detail

}  // namespace conv
