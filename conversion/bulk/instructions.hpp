// The instructions the bulk path may use beyond the baseline of the build's target, chosen once at
// run time from what the processor has, so that one program serves every processor of its kind.
// The baseline stages are the path everywhere else, and the twin every other path is tested
// against.
//
// Promise: avx2 is offered only where its stages are built (x86-64, where double arithmetic is
// binary64) and only when both the processor and the operating system run AVX2 instructions
// (and the processor the population count and BMI1); avx512 only where, beyond that, both run
// AVX-512 with its byte and word instructions, the 128- and 256-bit forms, and the byte
// permutations and compresses (VBMI and VBMI2), and the processor BMI2. Each kind has its own
// twin of every stage (the avx512 ones share the AVX2 lines' placement and the AVX2 texts' order
// over a batch).
#pragma once

#include <string_view>

#include "conversion/numeric/hardware_binary64.hpp"

// The avx2 stages are built where the compiler takes target attributes for x86-64: each of their
// functions is marked CONV_AVX2_TARGET, so that nothing else in the program (inline and template
// code shared with the baseline stages included) is compiled for more than the baseline. They also
// use the population count and the bit instructions of BMI1, which every AVX2 processor has. The
// avx512 stages are built the same way, marked CONV_AVX512_TARGET.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CONV_BULK_AVX2 1
#define CONV_AVX2_TARGET __attribute__((target("avx2,popcnt,bmi")))
#define CONV_BULK_AVX512 1
#define CONV_AVX512_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,popcnt,bmi,bmi2")))
#else
#define CONV_BULK_AVX2 0
#define CONV_BULK_AVX512 0
#endif

namespace conv {

#if CONV_BULK_AVX2
// The vector stages' proofs count on binary64 arithmetic rounded once per operation.
static_assert(hardware_binary64);
#endif

enum class BulkInstructions { baseline, avx2, avx512 };

// The kinds beyond the baseline, each tested against it where it runs.
inline constexpr BulkInstructions vector_bulk_instructions[] = {BulkInstructions::avx2,
                                                                BulkInstructions::avx512};

// Whether the kind has vector stages (every kind but the baseline).
constexpr bool has_vector_stages(BulkInstructions instructions) {
  return instructions == BulkInstructions::avx2 || instructions == BulkInstructions::avx512;
}

// Whether this program and this processor can run the bulk stages of that kind.
bool can_run(BulkInstructions instructions);

// The fastest kind that can run here.
BulkInstructions best_bulk_instructions();

std::string_view bulk_instructions_name(BulkInstructions instructions);

}  // namespace conv
