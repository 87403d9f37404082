// The number reader over arbitrary bytes, read number after number to the end as the programs
// do, against the reference reading: the same outcome each time, the same value bit for bit, the
// same skipped text, and the same place to go on from. Run three ways: a byte at a time, from one
// buffer holding everything, and from pieces of lengths the input itself chooses, so that the
// reader's fast path meets piece ends everywhere.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "conversion/reading/number_reader.hpp"
#include "tests/fuzz/byte_sources.hpp"
#include "tests/fuzz/reference_reader.hpp"

namespace {

const char* outcome_name(conv::ReadOutcome outcome) {
  switch (outcome) {
    case conv::ReadOutcome::number:
      return "number";
    case conv::ReadOutcome::not_a_number:
      return "not a number";
    case conv::ReadOutcome::end_of_input:
      return "end of input";
  }
  return "?";
}

[[noreturn]] void fail(const char* source, std::size_t read_index, std::size_t position,
                       const char* what) {
  std::fprintf(stderr, "%s source, read %zu starting at byte %zu: %s\n", source, read_index,
               position, what);
  std::abort();
}

std::vector<fuzz::ReferenceRead> reference_reads(std::string_view input) {
  std::vector<fuzz::ReferenceRead> reads;
  std::size_t position = 0;
  for (;;) {
    reads.push_back(fuzz::reference_read(input, position));
    if (reads.back().outcome == conv::ReadOutcome::end_of_input) return reads;
    // Every read that is not the end takes at least one byte.
    if (reads.back().end <= position) fail("reference", reads.size() - 1, position, "no progress");
    position = reads.back().end;
  }
}

template <class Source>
void check_reads(const char* name, Source& source, const std::vector<fuzz::ReferenceRead>& reads) {
  std::size_t position = 0;
  for (std::size_t i = 0; i < reads.size(); ++i) {
    const fuzz::ReferenceRead& expected = reads[i];
    const conv::ReadResult got = conv::read_number(source);
    if (got.outcome != expected.outcome) {
      std::fprintf(stderr, "outcome %s, expected %s\n", outcome_name(got.outcome),
                   outcome_name(expected.outcome));
      fail(name, i, position, "wrong outcome");
    }
    if (got.outcome == conv::ReadOutcome::number) {
      const auto bits = std::bit_cast<std::uint32_t>(got.value);
      if (bits != expected.value_bits) {
        std::fprintf(stderr, "value 0x%08X, expected 0x%08X\n", static_cast<unsigned>(bits),
                     static_cast<unsigned>(expected.value_bits));
        fail(name, i, position, "wrong value");
      }
    }
    if (got.outcome == conv::ReadOutcome::not_a_number) {
      const std::string_view reported(got.text, got.text_length);
      const std::size_t kept = std::min(expected.skipped.size(), conv::ReadResult::text_capacity);
      if (reported != std::string_view(expected.skipped).substr(0, kept)) {
        fail(name, i, position, "wrong skipped text");
      }
    }
    if (source.position() != expected.end) {
      std::fprintf(stderr, "stopped at byte %zu, expected %zu\n", source.position(), expected.end);
      fail(name, i, position, "wrong place to go on from");
    }
    position = expected.end;
  }
  // The end stays the end.
  if (conv::read_number(source).outcome != conv::ReadOutcome::end_of_input) {
    fail(name, reads.size(), position, "something after the end of input");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<fuzz::ReferenceRead> reads = reference_reads(input);

  fuzz::ByteSource bytes(input);
  check_reads("byte-at-a-time", bytes, reads);

  fuzz::PiecewiseSource whole(input, [size](std::size_t) { return size; });
  // The reader takes its fast path only from a source that shows its buffer.
  static_assert(conv::BufferedSource<decltype(whole)>);
  check_reads("single-buffer", whole, reads);

  // 1 to 32 bytes, set by the byte where the piece starts.
  fuzz::PiecewiseSource pieces(
      input, [data](std::size_t start) { return static_cast<std::size_t>(data[start] % 32 + 1); });
  check_reads("piecewise", pieces, reads);
  return 0;
}
