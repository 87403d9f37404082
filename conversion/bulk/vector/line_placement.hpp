// The placement of a part's answer lines from the pieces a vector kind made of them (each line's
// sixteen digit bytes and the address of its LineShuffle, answer_digits.hpp): the prompt and the
// lead, one byte shuffle of the digits, and the next line where the text ends. Every vector kind
// places its lines here; each says in which order its registers leave a group's digits, and gives
// the two register moves, the prompt's and the shuffle's (LineRegisters below, for x86-64; the
// neon kind's own).
//
// Promise: the same bytes as the baseline's answer lines for the same answers, within the same
// room for each line (PromptAndLead::line_room), given register moves that store the prompt and
// the lead (their padded_size bytes, the text then anything) and the digits shuffled as x86's byte
// shuffle does (an index of 0x80 gives a zero byte). On x86-64 the functions are marked for AVX2
// and are compiled into the AVX-512 kind's functions as well.
#pragma once

#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64 || CONV_BULK_AARCH64

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "conversion/bulk/vector/answer_digits.hpp"
#include "conversion/writing/answer_text.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

#if CONV_BULK_X86_64
#include <immintrin.h>
#endif

namespace conv::vector_lines {

// A part of the batch's lines, made in rounds over the part, each a short chain of operations for
// each group of lanes: M split into H and L; their digits, each line's shuffle and which lines are
// the fallback's; then the placement. Made in one long chain for each group (and placed at once,
// where the output position, which the lengths of all the lines before carry, waits for it), a
// group's operations wait in the processor's queues, which then hold fewer than two groups; in
// short rounds many groups' operations overlap, and the placement only loads, adds the lengths
// up and stores.
inline constexpr std::size_t part_lines = 64;

struct LineParts {
  std::array<std::uint32_t, part_lines> high;  // H of each line
  std::array<std::uint32_t, part_lines> low;   // L of each line
  // Each line's sixteen bytes, in the order of the kind's SlotOrder.
  std::array<std::array<char, 16>, part_lines> digits;
  std::array<std::uintptr_t, part_lines> shuffle_addresses;  // of each line's LineShuffle
  std::uint64_t fallback;  // bit i set when line i is the fallback's
};

// Each kind says, as its SlotOrder, where its registers leave the lines of each group of eight in
// LineParts::digits: line 8g + j at slot 8g + SlotOrder::slot(j). The lines in their own order:
struct LinesInOrder {
  static constexpr std::size_t slot(std::size_t j) { return j; }
};

template <class SlotOrder>
constexpr std::size_t slot_of(std::size_t line) {
  return (line & ~std::size_t{7}) | SlotOrder::slot(line & 7);
}

// One answer line below 2^23 from its sixteen digit bytes and the address of its LineShuffle.
template <class Registers>
CONV_VECTOR_TARGET inline char* put_line(const Registers& registers, const char* digits,
                                         std::uintptr_t shuffle_address, char* out) {
  char* const text = registers.put_prompt_and_lead(out);
  const auto& line = *reinterpret_cast<const LineShuffle*>(shuffle_address);
  registers.put_shuffled(digits, line.shuffle.data(), text);
  return text + line.length;
}

template <class Registers>
CONV_VECTOR_TARGET inline char* put_fallback_line(const Registers& registers, float answer,
                                                  char* out) {
  char* const text = registers.put_prompt_and_lead(out);
  char* const end = text + write_answer_text_fallback(answer, text);
  *end = '\n';
  return end + 1;
}

// The `count` lines of `parts`, the answers of the fallback's from `answers`.
template <class SlotOrder, class Registers>
CONV_VECTOR_TARGET inline char* place_lines(const LineParts& parts, const float* answers,
                                            std::size_t count, const Registers& registers,
                                            char* out) {
  std::size_t i = 0;
  if (parts.fallback == 0) {
    // Eight lines a step, with no test for the fallback; each slot known from j alone.
    for (; i + 8 <= count; i += 8) {
      [&]<std::size_t... j>(std::index_sequence<j...>) CONV_VECTOR_TARGET {
        ((out = put_line(registers, parts.digits[i + SlotOrder::slot(j)].data(),
                         parts.shuffle_addresses[i + j], out)),
         ...);
      }
      (std::make_index_sequence<8>{});
    }
  }
  for (; i < count; ++i) {
    if ((parts.fallback >> i & 1) != 0) {
      out = put_fallback_line(registers, answers[i], out);
    } else {
      out = put_line(registers, parts.digits[slot_of<SlotOrder>(i)].data(),
                     parts.shuffle_addresses[i], out);
    }
  }
  return out;
}

// Bit i set when line i of the `count` is the fallback's (fallback_from, answer_digits.hpp).
inline std::uint64_t fallback_bits(const float* answers, std::size_t count) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    bits |= std::uint64_t{!(std::fabs(answers[i]) < fallback_from)} << i;
  }
  return bits;
}

// The lines of `count` answers by groups of four, as the kinds of four lanes make them: in each
// part, the rounds of LineParts over its groups, the last few answers padded with zeros (never the
// fallback's) to a group of four. A kind's Four gives a group's H and L (split, which returns its
// lanes that are the fallback's, as a mask that none, either and any take) and then its digits and
// shuffles (digits). Compiled into the kind's stage, so that what its Four holds stays in
// registers.
template <class SlotOrder, class Four, class Registers>
[[gnu::always_inline]] CONV_VECTOR_TARGET inline char* put_lines_by_fours(
    const float* answers, std::size_t count, const Four& four, const Registers& registers,
    char* out) {
  LineParts parts;
  for (std::size_t part = 0; part < count; part += part_lines) {
    const float* const part_answers = answers + part;
    const std::size_t lines = count - part < part_lines ? count - part : part_lines;
    const std::size_t whole = lines / 4 * 4;
    auto fallback = Four::none();
    for (std::size_t i = 0; i < whole; i += 4) {
      fallback = Four::either(fallback, four.split(part_answers + i, i, parts));
    }
    for (std::size_t i = 0; i < whole; i += 4) {
      four.digits(part_answers + i, i, parts);
    }
    if (whole < lines) {
      float padded[4] = {};
      std::memcpy(padded, part_answers + whole, (lines - whole) * sizeof(float));
      fallback = Four::either(fallback, four.split(padded, whole, parts));
      four.digits(padded, whole, parts);
    }
    parts.fallback = Four::any(fallback) ? fallback_bits(part_answers, lines) : 0;
    out = place_lines<SlotOrder>(parts, part_answers, lines, registers, out);
  }
  return out;
}

#if CONV_BULK_X86_64
// x86-64's register moves: the prompt and the lead in two registers, stored in front of every
// line, and the shuffle of SSSE3.
struct LineRegisters {
  __m256i first;
  __m128i rest;
  std::size_t length;

  CONV_AVX2_TARGET char* put_prompt_and_lead(char* out) const {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), rest);
    return out + length;
  }
  CONV_AVX2_TARGET static void put_shuffled(const char* digits, const char* shuffle, char* out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffle))));
  }
};

CONV_AVX2_TARGET inline LineRegisters registers_of(const PromptAndLead& texts) {
  static_assert(PromptAndLead::padded_size == 32 + 16);
  const char* const bytes = texts.padded().data();
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 32)), texts.padded_text_size()};
}
#endif

}  // namespace conv::vector_lines

#endif
