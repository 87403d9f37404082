// What a run tells on standard error, and the exit status it ends with: the message for a text
// that is not a number, the report of each failure as `NAME: what: REASON`, and the end of the
// run that makes those reports.
//
// Promise: every message is built in a fixed buffer, without allocating, and leaves in one write.
// A message that cannot be written is lost and changes nothing else: the exit status still says
// what happened. The status is 1 after a skipped text or any reported failure, 0 otherwise.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "conversion/io/byte_streams.hpp"
#include "conversion/io/platform_io.hpp"
#include "conversion/reading/number_reader.hpp"

namespace conv {

// A message's text, in place. Program names are short words; a name beyond max_name bytes is cut
// there, so that every message fits.
class MessageText {
 public:
  static constexpr std::size_t max_name = 64;
  // The longest message: the name, the longest lead, a kept text with every byte shown as \xHH.
  static constexpr std::size_t capacity = max_name + 16 + 4 * ReadResult::text_capacity + 1;

  std::string_view view() const { return {text_, size_}; }

  void append(std::string_view part);
  void push_back(char c) { text_[size_++] = c; }

 private:
  char text_[capacity];
  std::size_t size_ = 0;
};

// "NAME: not a number: TEXT\n", with every byte outside printable ASCII shown as \xHH and a
// backslash as \\, so that what is shown reads back as one text only.
MessageText not_a_number_message(std::string_view name, std::string_view text);

// "NAME: WHAT: REASON\n", the reason being the error's text.
MessageText failure_message(std::string_view name, std::string_view what, int error);

// The messages of one run, and its end. The rare paths, out of line.
class RunMessages {
 public:
  RunMessages(const SystemCalls& calls, std::string_view name) : calls_(calls), name_(name) {}

  // A text that is not a number: its message, in one write. Where standard output and standard
  // error share a destination (the same file, pipe or terminal), what was written to the output
  // before it goes first, so that the two stay in order there; elsewhere the output stays in its
  // block.
  void not_a_number(const ReadResult& read, OutputBuffer& out);

  // No memory for the buffers: "NAME: out of memory"; returns the exit status, 1.
  int out_of_memory() const;

  // The end of the run (at_zero: it ended at a zero): what was read past a zero goes back to a
  // regular file, the output is passed on and closed, each failure is reported; returns the exit
  // status.
  int finish(InputBuffer& in, OutputBuffer& out, bool at_zero);

 private:
  void write(const MessageText& message) const;

  const SystemCalls& calls_;
  std::string_view name_;
  bool skipped_text_ = false;
  // Asked at the first skipped-text message: whether standard error shares standard output's
  // destination, and whether writing to it can raise SIGPIPE (until then assumed that it can).
  std::optional<bool> shared_destination_;
  bool may_raise_sigpipe_ = true;
};

}  // namespace conv
