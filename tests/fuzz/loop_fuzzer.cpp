// The conversion loop over arbitrary bytes, run with a console in memory, against the plain
// reference loop: the same output and messages (in the same order where they share a
// destination), each message one write, the same exit status, and reading stopped at the same
// place. On a terminal also every prompt and answer line a write of its own, and all that is due
// out before a read; into a file whose messages go elsewhere, the output only in full blocks.
//
// The first byte of a fuzz input sets how the rest is run:
// - bit 0: standard output is a terminal;
// - bit 1: varu's name, prompt and conversion rather than tesk's;
// - bits 2-3: how the input arrives: 0 all in one read (as from a file), 1 in pieces of 1 to 32
//   bytes, each set by the byte where it starts (so that pieces end everywhere), 2 one byte per
//   read, 3 in pieces of 1 to 256 bytes set the same way;
// - bit 6: standard error goes to another file than standard output (not on Windows);
// - bit 7: a prompt of one byte, the shortest, instead of the program's.
// Each input runs once with every kind of bulk stages the processor can run (the baseline
// stages and the vector ones), each checked on its own.
// The seeds start with '0' to '?' (0x30 to 0x3F), which give all sixteen settings of bits 0-3.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversion/bulk/kinds.hpp"
#include "conversion/conversion_loop.hpp"
#include "tesk/mils_to_millimetres.hpp"
#include "tests/fake_console.hpp"
#include "tests/fuzz/reference_loop.hpp"
#include "varu/millimetres_to_mils.hpp"

namespace {

using fake::Writes;

struct Program {
  std::string_view name;
  conv::PromptAndLead prompt;
  float (*convert)(float);
};

constexpr Program tesk_program{"tesk",
                               "[CONV TESK] Mils->Milimeter, 0=exit:", tesk::mils_to_millimetres};
constexpr Program varu_program{"varu",
                               "[CONV VARU] Milimeter->Mils, 0=exit:", varu::millimetres_to_mils};
// The loop copies the prompt and the answer lead as one padded block: the shortest prompt moves
// every answer text to another place in it.
constexpr conv::PromptAndLead short_prompt(">");

struct Settings {
  Program program;
  bool terminal;
  int piece_mode;
  bool error_elsewhere;
  conv::BulkKind kind;
};

std::vector<std::size_t> piece_lengths(std::string_view input, int piece_mode) {
  std::vector<std::size_t> pieces;
  if (piece_mode == 0) return pieces;
  for (std::size_t start = 0; start < input.size(); start += pieces.back()) {
    const auto byte = static_cast<unsigned char>(input[start]);
    const std::size_t length = piece_mode == 1 ? byte % 32 + 1 : piece_mode == 2 ? 1 : byte + 1;
    pieces.push_back(std::min(length, input.size() - start));
  }
  return pieces;
}

// The conversion as the programs pass it: known at compile time so that the loop compiles it in,
// with its one product's factor for the bulk path.
int run_loop(const Program& program, const conv::PromptAndLead& prompt, conv::BulkKind kind) {
  if (program.name == tesk_program.name) {
    return conv::run_conversion_loop(program.name, prompt, tesk::MilsToMillimetres{},
                                     fake::system_calls, kind);
  }
  return conv::run_conversion_loop(program.name, prompt, varu::MillimetresToMils{},
                                   fake::system_calls, kind);
}

void print_writes(const char* title, const Writes& writes) {
  std::fprintf(stderr, "%s:\n", title);
  for (const auto& [descriptor, text] : writes) {
    std::string shown;
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte <= 0x7E) {
        shown += c;
      } else {
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
        shown += escaped;
      }
    }
    std::fprintf(stderr, "  %d: \"%s\"\n", descriptor, shown.c_str());
  }
}

[[noreturn]] void fail(const Settings& settings, const char* what) {
  const std::string_view kind = conv::bulk_kind_name(settings.kind);
  std::fprintf(stderr, "loop_fuzzer: %.*s, %s, piece mode %d, %.*s bulk stages: %s\n",
               static_cast<int>(settings.program.name.size()), settings.program.name.data(),
               settings.terminal ? "terminal" : "not a terminal", settings.piece_mode,
               static_cast<int>(kind.size()), kind.data(), what);
  std::abort();
}

Writes to_descriptor(const Writes& writes, int descriptor) {
  Writes selected;
  std::copy_if(writes.begin(), writes.end(), std::back_inserter(selected),
               [descriptor](const auto& write) { return write.first == descriptor; });
  return selected;
}

// Reading must stop where the reference's last look falls: the loop reads the piece holding that
// byte and no further, meets the end of input (once) only if the reference did, and leaves the
// input's offset at that byte.
void check_reading(const Settings& settings, std::string_view input,
                   const std::vector<std::size_t>& pieces, const fuzz::ReferenceRun& expected,
                   const fake::Console& console) {
  const std::size_t last_byte = expected.looks.back().last_byte;
  const bool end_met = last_byte == input.size();
  std::size_t needed = input.size();
  if (!end_met && !pieces.empty()) {
    needed = 0;
    for (std::size_t i = 0; needed <= last_byte; ++i) needed += pieces[i];
  }
  const auto end_reads = std::count_if(console.reads.begin(), console.reads.end(),
                                       [](const fake::Read& read) { return read.length == 0; });
  if (console.delivered() != needed) {
    std::fprintf(stderr, "read %zu bytes, expected %zu\n", console.delivered(), needed);
    fail(settings, "reading stopped in the wrong place");
  }
  if (end_reads != (end_met ? 1 : 0)) {
    std::fprintf(stderr, "%zu reads at the end of input, expected %d\n",
                 static_cast<std::size_t>(end_reads), end_met ? 1 : 0);
    fail(settings, "wrong number of reads at the end of input");
  }
  // At a zero, what was read past the byte that ended it goes back, so that the input's offset
  // is that byte's; at the end of input the offset is the end. (Windows gives nothing back.)
#ifdef _WIN32
  const std::size_t offset_after = console.delivered();
#else
  const std::size_t offset_after = last_byte;
#endif
  if (console.offset != static_cast<std::int64_t>(offset_after)) {
    std::fprintf(stderr, "input offset %lld at the end, expected %zu\n",
                 static_cast<long long>(console.offset), offset_after);
    fail(settings, "wrong bytes given back to the input");
  }
}

// At a terminal, each read waits for the user: whatever the reference had written before it first
// looked at a byte must be out before the read that brings that byte.
void check_written_before_reads(const Settings& settings, const fuzz::ReferenceRun& expected,
                                const fake::Console& console) {
  for (const fake::Read& read : console.reads) {
    const auto look = std::find_if(
        expected.looks.begin(), expected.looks.end(),
        [&read](const fuzz::ReferenceLook& look) { return look.last_byte >= read.start; });
    // check_reading has made sure that every read was needed.
    if (look == expected.looks.end()) fail(settings, "a read that was not needed");
    if (read.written_before < look->written_before) {
      std::fprintf(stderr, "read at byte %zu after %zu bytes written, expected %zu\n", read.start,
                   read.written_before, look->written_before);
      fail(settings, "output still held back when a read waits");
    }
  }
}

// Output collected in blocks leaves when the next piece does not fit, and at the end; with the
// messages elsewhere, nothing passes it on early.
void check_full_blocks(const Settings& settings, const fake::Console& console) {
  const Writes output = to_descriptor(console.writes, 1);
  constexpr std::size_t full =
      conv::output_block_size - conv::bulk_batch_size * conv::PromptAndLead::line_room;
  for (std::size_t i = 0; i + 1 < output.size(); ++i) {
    if (output[i].second.size() < full) {
      std::fprintf(stderr, "write %zu of %zu bytes\n", i, output[i].second.size());
      fail(settings, "output passed on before its block was full");
    }
  }
}

// One run of the loop with the given settings, checked against the reference.
void check_run(const Settings& settings, const conv::PromptAndLead& prompt, std::string_view input,
               const fuzz::ReferenceRun& expected) {
  fake::Console console;
  console.input = input;
  console.pieces = piece_lengths(input, settings.piece_mode);
  console.terminal = settings.terminal;
  console.error_elsewhere = settings.error_elsewhere;
  int status = 0;
  {
    const fake::Use use(console);
    status = run_loop(settings.program, prompt, settings.kind);
  }

  // Where the two streams go to different files, the order between them shows nowhere.
  const auto seen = [&settings](const Writes& writes) {
    if (!settings.error_elsewhere) return fake::joined(writes);
    Writes apart = fake::joined(to_descriptor(writes, 1));
    const Writes messages = fake::joined(to_descriptor(writes, 2));
    apart.insert(apart.end(), messages.begin(), messages.end());
    return apart;
  };
  if (seen(console.writes) != seen(expected.writes)) {
    print_writes("expected", seen(expected.writes));
    print_writes("got", seen(console.writes));
    fail(settings, "different output or messages, or in a different order");
  }
  if (to_descriptor(console.writes, 2) != to_descriptor(expected.writes, 2)) {
    fail(settings, "a message not written in one write of its own");
  }
  if (settings.error_elsewhere && !settings.terminal) check_full_blocks(settings, console);
  if (settings.terminal && to_descriptor(console.writes, 1) != to_descriptor(expected.writes, 1)) {
    print_writes("expected", to_descriptor(expected.writes, 1));
    print_writes("got", to_descriptor(console.writes, 1));
    fail(settings, "a prompt or an answer line not written on its own at a terminal");
  }
  if (status != expected.status) {
    std::fprintf(stderr, "exit status %d, expected %d\n", status, expected.status);
    fail(settings, "wrong exit status");
  }
  check_reading(settings, input, console.pieces, expected, console);
  if (settings.terminal) check_written_before_reads(settings, expected, console);
  if (console.output_closes != 1 || console.written_after_close) {
    fail(settings, "standard output not closed once, after the last write to it");
  }
}

}  // namespace

// Says in the log which bulk stages this processor lets the fuzzer check.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string checked = "baseline";
  std::string not_run;
  for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
    std::string& list = conv::can_run(kind) ? checked : not_run;
    list += (list.empty() ? "" : ", ") + std::string(conv::bulk_kind_name(kind));
  }
  std::fprintf(stderr, "loop_fuzzer: bulk stages checked: %s%s%s%s\n", checked.c_str(),
               not_run.empty() ? "" : " (", not_run.c_str(),
               not_run.empty() ? "" : " do not run on this processor)");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t options = data[0];
  const Program& program = (options & 2) != 0 ? varu_program : tesk_program;
  const conv::PromptAndLead& prompt = (options & 0x80) != 0 ? short_prompt : program.prompt;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Windows cannot tell two destinations apart, and passes the output on before every message.
#ifdef _WIN32
  const bool error_elsewhere = false;
#else
  const bool error_elsewhere = (options & 0x40) != 0;
#endif

  const fuzz::ReferenceRun expected =
      fuzz::reference_loop(input, program.name, prompt.prompt(), program.convert);
  const auto check_with = [&](conv::BulkKind kind) {
    check_run({program, (options & 1) != 0, options >> 2 & 3, error_elsewhere, kind}, prompt, input,
              expected);
  };
  check_with(conv::BulkKind::baseline);
  for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
    if (conv::can_run(kind)) check_with(kind);
  }
  return 0;
}
