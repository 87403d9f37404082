#include "conversion/messages.hpp"

namespace conv {
namespace {

MessageText lead(std::string_view name, std::string_view what) {
  MessageText message;
  message.append(name.substr(0, MessageText::max_name));
  message.append(": ");
  message.append(what);
  message.append(": ");
  return message;
}

}  // namespace

void MessageText::append(std::string_view part) {
  for (const char c : part) push_back(c);
}

MessageText not_a_number_message(std::string_view name, std::string_view text) {
  constexpr char hex_digits[] = "0123456789ABCDEF";
  MessageText message = lead(name, "not a number");
  for (const char c : text.substr(0, ReadResult::text_capacity)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      message.append("\\\\");
    } else if (byte >= 0x20 && byte <= 0x7E) {
      message.push_back(c);
    } else {
      message.append("\\x");
      message.push_back(hex_digits[byte >> 4]);
      message.push_back(hex_digits[byte & 0xF]);
    }
  }
  message.push_back('\n');
  return message;
}

MessageText failure_message(std::string_view name, std::string_view what, int error) {
  MessageText message = lead(name, what);
  // Error texts are short; one beyond the room left is cut rather than overrun it.
  const std::string_view reason = error_text(error);
  message.append(reason.substr(0, MessageText::capacity - message.view().size() - 1));
  message.push_back('\n');
  return message;
}

void RunMessages::write(const MessageText& message) const {
  // Nothing is left to tell of a failure to write a message; the exit status still says it.
  // Into a regular file or a terminal, no write raises SIGPIPE, and the two calls that keep it
  // from the program are saved.
  if (may_raise_sigpipe_) {
    calls_.write_message(standard_error, message.view().data(), message.view().size());
  } else {
    calls_.write_all(standard_error, message.view().data(), message.view().size());
  }
}

void RunMessages::not_a_number(const ReadResult& read, OutputBuffer& out) {
  if (!shared_destination_) {
    shared_destination_ = calls_.same_destination(standard_output, standard_error);
    may_raise_sigpipe_ = calls_.may_raise_sigpipe(standard_error);
  }
  if (*shared_destination_) out.flush();
  write(not_a_number_message(name_, std::string_view(read.text, read.text_length)));
  skipped_text_ = true;
}

int RunMessages::out_of_memory() const {
  MessageText message;
  message.append(name_.substr(0, MessageText::max_name));
  message.append(": out of memory\n");
  write(message);
  return 1;
}

int RunMessages::finish(InputBuffer& in, OutputBuffer& out, bool at_zero) {
  // A zero ends the program's use of its input: what was read past it goes back to a regular
  // file, so that the next program reading the file starts right after the zero's text.
  const int seek_error = at_zero ? in.give_back() : 0;
  const int write_error = out.finish();
  int status = skipped_text_ ? 1 : 0;
  const auto report = [&](std::string_view what, int error) {
    if (error == 0) return;
    write(failure_message(name_, what, error));
    status = 1;
  };
  report("read error", in.error());
  report("write error", write_error);
  report("seek error", seek_error);
  return status;
}

}  // namespace conv
