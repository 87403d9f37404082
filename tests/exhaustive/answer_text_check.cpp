// The answer text of every binary32 bit pattern against a reference written another way, which
// is itself first checked against the C library where that library prints exact values; and for
// every magnitude below 2^23, the rounding to micros in integers, which platforms without hardware
// binary64 take, against the one in binary64 that the text here is written from.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "conversion/bulk/bulk_path.hpp"
#include "conversion/bulk/kinds.hpp"
#include "conversion/numeric/hardware_binary64.hpp"
#include "conversion/numeric/ieee_formats.hpp"
#include "conversion/writing/answer_text.hpp"
#include "tests/exhaustive/answer_text_reference.hpp"
#include "tests/exhaustive/sweep.hpp"
#include "tests/support.hpp"

namespace {

using support::c_library_text;
using support::from_bits;

// The C library's "%.6f" is a reference only where it is glibc's (support.hpp says why).
#if defined(__GLIBC__)
constexpr bool c_library_prints_exactly = true;
#else
constexpr bool c_library_prints_exactly = false;
#endif

std::string reference_text(std::uint32_t bits) {
  char text[exhaustive::reference_text_capacity];
  return std::string(text, exhaustive::reference_answer_text(bits, text));
}

std::string project_text(std::uint32_t bits) {
  return support::answer_text(from_bits(bits));
}

// Patterns where a slip shows first: ties at the sixth decimal, the sign of values that round to
// zero, the ends of the range.
constexpr std::uint32_t edge_patterns[] = {
    0x45761020,                // 3937.0078125: a tie, to the even 3937.007812
    0x47000006,                // 32768.0234375: a tie, up to the even 32768.023438
    0x3506'37BD, 0xB506'37BD,  // just below 5e-7: 0.000000, no minus sign
    0x3506'37BE, 0xB506'37BE,  // just above 5e-7: 0.000001 and -0.000001
    0x0000'0001, 0x8000'0001,  // the smallest subnormals
    0x7F7F'FFFF, 0xFF7F'FFFF,  // the largest finite values
    0x4AFF'FFFF, 0x4B00'0000,  // 8388607.5 and 2^23, where the fraction bits end
    0x5F7F'FFFF, 0x5F80'0000,  // the last value below 2^64 and 2^64
    0x7F80'0000, 0xFF80'0000,  // the infinities
    0x0000'0000, 0x8000'0000,  // the zeros
};

// Every 4099th pattern (a prime stride, so every exponent and many low fraction bits are met)
// and the edge patterns.
bool reference_matches_c_library() {
  const auto matches = [](std::uint32_t bits) {
    const std::string expected = c_library_text(from_bits(bits));
    const std::string got = reference_text(bits);
    if (got == expected) return true;
    std::printf("the reference itself is wrong at 0x%08X: \"%s\", the C library \"%s\"\n",
                static_cast<unsigned>(bits), got.c_str(), expected.c_str());
    return false;
  };
  for (const std::uint32_t bits : edge_patterns) {
    if (!matches(bits)) return false;
  }
  constexpr std::uint64_t stride = 4099;
  for (std::uint64_t bits = 0; bits < exhaustive::pattern_count; bits += stride) {
    const auto pattern = static_cast<std::uint32_t>(bits);
    const bool finite_or_infinite = (pattern & 0x7FFFFFFF) <= 0x7F800000;
    if (finite_or_infinite && !matches(pattern)) return false;
  }
  return true;
}

// The magnitudes that the answer text's common case rounds to micros: below 2^23, from 2^23 on
// every binary32 is an integer.
bool rounded_to_micros(std::uint32_t bits) {
  return (bits & conv::Binary32::magnitude_mask) < support::bits(0x1p23f);
}

bool roundings_to_micros_agree(std::uint32_t bits) {
  const conv::detail::RoundedToMicros in_integers =
      conv::detail::round_to_micros_in_integers(from_bits(bits));
  const conv::detail::RoundedToMicros in_binary64 =
      conv::detail::round_to_micros_in_binary64(from_bits(bits));
  return in_integers.integer == in_binary64.integer && in_integers.micros == in_binary64.micros;
}

bool agrees(std::uint32_t bits, char (&expected)[exhaustive::reference_text_capacity],
            std::size_t& expected_length) {
  char got[conv::max_answer_text];
  expected_length = exhaustive::reference_answer_text(bits, expected);
  const std::size_t got_length = conv::write_answer_text(from_bits(bits), got);
  return got_length == expected_length && std::memcmp(got, expected, got_length) == 0 &&
         (!conv::hardware_binary64 || !rounded_to_micros(bits) || roundings_to_micros_agree(bits));
}

// The patterns of one block, whose lines are written in one call, as the bulk path's batch.
constexpr std::size_t line_block = conv::bulk_batch_size;
using LineValues = std::array<float, line_block>;

// The shortest prompt, so that the lines hold little besides the texts.
constexpr conv::PromptAndLead line_texts(">");
constexpr std::size_t line_lead = 1 + conv::PromptAndLead::answer_lead.size();

// The index of the first of `count` lines that does not hold the expected text after its prompt
// and lead, or count; a block's lines are written in one call, as the bulk path writes them.
std::size_t first_wrong_line(conv::BulkKind kind, const LineValues& values, std::size_t count,
                             const char (*expected)[exhaustive::reference_text_capacity],
                             const std::size_t* expected_length) {
  char lines[line_block * conv::PromptAndLead::line_room];
  const char* const lines_end =
      conv::bulk_stages(kind).put_answer_lines(values.data(), count, line_texts, lines);
  const char* line = lines;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text(expected[i], expected_length[i]);
    const auto room = static_cast<std::size_t>(lines_end - line);
    if (room < line_lead + text.size() + 1 ||
        std::string_view(line + line_lead, text.size()) != text ||
        line[line_lead + text.size()] != '\n') {
      return i;
    }
    line += line_lead + text.size() + 1;
  }
  return line == lines_end ? count : count - 1;
}

// The patterns first, first + stride, ... below end, a block at a time: each one's text and
// micros as above, and where the processor runs them, the block's lines of each vector stage,
// each holding the reference's text after its prompt and lead. Returns the lowest wrong pattern,
// or end.
std::uint64_t first_wrong(std::uint64_t first, std::uint64_t end, std::uint64_t stride) {
  constexpr std::size_t block = line_block;
  for (std::uint64_t block_first = first; block_first < end; block_first += block * stride) {
    char expected[block][exhaustive::reference_text_capacity];
    std::size_t expected_length[block];
    LineValues values;
    std::size_t count = 0;
    for (std::uint64_t bits = block_first; bits < end && count < block; bits += stride, ++count) {
      const auto pattern = static_cast<std::uint32_t>(bits);
      if (!agrees(pattern, expected[count], expected_length[count])) return bits;
      values[count] = from_bits(pattern);
    }
    for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
      if (!conv::can_run(kind)) continue;
      const std::size_t wrong = first_wrong_line(kind, values, count, expected, expected_length);
      if (wrong < count) return block_first + wrong * stride;
    }
  }
  return end;
}

// A vector stage's line of one value, after its prompt and lead, without the line end: a
// disagreement found only in the block's lines shows here, where the scalar text would print the
// expected one.
std::string vector_line_text(conv::BulkKind kind, std::uint32_t bits) {
  LineValues value{};
  value[0] = from_bits(bits);
  char line[conv::PromptAndLead::line_room];
  const char* const line_end =
      conv::bulk_stages(kind).put_answer_lines(value.data(), 1, line_texts, line);
  const auto length = static_cast<std::size_t>(line_end - line);
  if (length <= line_lead) return {};
  return std::string(line + line_lead, length - line_lead - 1);
}

// ", the avx2 answer lines" and so on, for each vector kind that runs here.
std::string vector_lines_run() {
  std::string names;
  for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
    if (conv::can_run(kind)) {
      names += ", the " + std::string(conv::bulk_kind_name(kind)) + " answer lines";
    }
  }
  return names;
}

void print_micros(const char* way, conv::detail::RoundedToMicros rounded) {
  std::printf("  in %s: %u and %06u micros\n", way, static_cast<unsigned>(rounded.integer),
              static_cast<unsigned>(rounded.micros));
}

}  // namespace

int main() {
  if (c_library_prints_exactly) {
    if (!reference_matches_c_library()) return 1;
    std::printf("the reference agrees with the C library's %%.6f on a sample\n");
  }
  const exhaustive::SweepResult result = exhaustive::sweep_binary32_in_ranges(first_wrong);
  if (result.disagreement != exhaustive::pattern_count) {
    const auto bits = static_cast<std::uint32_t>(result.disagreement);
    std::printf("first disagreement at input 0x%08X: \"%s\", expected \"%s\"\n",
                static_cast<unsigned>(bits), project_text(bits).c_str(),
                reference_text(bits).c_str());
    for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
      if (conv::can_run(kind)) {
        std::printf("  the %s line: \"%s\"\n", std::string(conv::bulk_kind_name(kind)).c_str(),
                    vector_line_text(kind, bits).c_str());
      }
    }
    if (rounded_to_micros(bits)) {
      print_micros("integers", conv::detail::round_to_micros_in_integers(from_bits(bits)));
      print_micros("binary64", conv::detail::round_to_micros_in_binary64(from_bits(bits)));
    }
  }
  std::printf("answer text against the reference%s%s: %llu of %llu agree, %.1f s on %u threads\n",
              conv::hardware_binary64 ? ", rounding to micros in integers against binary64" : "",
              vector_lines_run().c_str(), static_cast<unsigned long long>(result.agreed),
              static_cast<unsigned long long>(exhaustive::pattern_count), result.seconds,
              result.threads);
  return result.agreed == exhaustive::pattern_count ? 0 : 1;
}
