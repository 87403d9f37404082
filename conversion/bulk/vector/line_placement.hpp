// The placement of a part's answer lines from the pieces a vector kind made of them (each line's
// sixteen digit bytes and the address of its LineShuffle, answer_digits.hpp): the prompt and the
// lead, one byte shuffle of the digits, and the next line where the text ends. Every vector kind
// places its lines here; each says in which order its registers leave a group's digits.
//
// Promise: the same bytes as the baseline's answer lines for the same answers, within the same
// room for each line (PromptAndLead::line_room). Only in a build where CONV_BULK_X86_64 is set;
// the functions are marked for AVX2 and are compiled into the AVX-512 kind's functions as well.
#pragma once

#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "conversion/bulk/vector/answer_digits.hpp"
#include "conversion/writing/answer_text.hpp"
#include "conversion/writing/prompt_and_lead.hpp"

namespace conv::vector_lines {

// The prompt and the lead in two registers, stored in front of every line.
struct PromptAndLeadRegisters {
  __m256i first;
  __m128i rest;
  std::size_t length;
};

CONV_AVX2_TARGET inline PromptAndLeadRegisters registers_of(const PromptAndLead& texts) {
  static_assert(PromptAndLead::padded_size == 32 + 16);
  std::array<char, PromptAndLead::padded_size> bytes{};
  std::memcpy(bytes.data(), texts.prompt().data(), texts.prompt().size());
  std::memcpy(bytes.data() + texts.prompt().size(), PromptAndLead::answer_lead.data(),
              PromptAndLead::answer_lead.size());
  const std::size_t length = texts.prompt().size() + PromptAndLead::answer_lead.size();
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes.data())),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + 32)), length};
}

CONV_AVX2_TARGET inline char* put_prompt_and_lead(const PromptAndLeadRegisters& prompt, char* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), prompt.first);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), prompt.rest);
  return out + prompt.length;
}

// One answer line below 2^23 from its sixteen digit bytes and the address of its LineShuffle.
CONV_AVX2_TARGET inline char* put_line(__m128i digits, std::uintptr_t shuffle_address,
                                       const PromptAndLeadRegisters& prompt, char* out) {
  char* const text = put_prompt_and_lead(prompt, out);
  const auto& line = *reinterpret_cast<const LineShuffle*>(shuffle_address);
  const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.shuffle.data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(text), _mm_shuffle_epi8(digits, shuffle));
  return text + line.length;
}

CONV_AVX2_TARGET inline char* put_fallback_line(float answer, const PromptAndLeadRegisters& prompt,
                                                char* out) {
  char* const text = put_prompt_and_lead(prompt, out);
  char* const end = text + write_answer_text_fallback(answer, text);
  *end = '\n';
  return end + 1;
}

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

template <class SlotOrder>
CONV_AVX2_TARGET inline char* put_line_of(const LineParts& parts, std::size_t line,
                                          const PromptAndLeadRegisters& prompt, char* out) {
  const std::array<char, 16>& digits = parts.digits[slot_of<SlotOrder>(line)];
  return put_line(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits.data())),
                  parts.shuffle_addresses[line], prompt, out);
}

// The `count` lines of `parts`, the answers of the fallback's from `answers`.
template <class SlotOrder>
CONV_AVX2_TARGET inline char* place_lines(const LineParts& parts, const float* answers,
                                          std::size_t count, const PromptAndLeadRegisters& prompt,
                                          char* out) {
  std::size_t i = 0;
  if (parts.fallback == 0) {
    // Eight lines a step, with no test for the fallback; each slot known from j alone.
    for (; i + 8 <= count; i += 8) {
      [&]<std::size_t... j>(std::index_sequence<j...>) CONV_AVX2_TARGET {
        ((out = put_line(_mm_loadu_si128(reinterpret_cast<const __m128i*>(
                             parts.digits[i + SlotOrder::slot(j)].data())),
                         parts.shuffle_addresses[i + j], prompt, out)),
         ...);
      }
      (std::make_index_sequence<8>{});
    }
  }
  for (; i < count; ++i) {
    if ((parts.fallback >> i & 1) != 0) {
      out = put_fallback_line(answers[i], prompt, out);
    } else {
      out = put_line_of<SlotOrder>(parts, i, prompt, out);
    }
  }
  return out;
}

}  // namespace conv::vector_lines

#endif
