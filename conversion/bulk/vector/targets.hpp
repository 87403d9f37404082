// Which vector kinds this build holds, and the target attributes their functions are built with.
//
// Promise: CONV_BULK_X86_64 is 1 exactly where the avx2 and avx512 kinds are built: x86-64, with a
// compiler that takes target attributes. Each function of theirs is marked CONV_AVX2_TARGET or
// CONV_AVX512_TARGET, so that nothing else in the program (inline and template code shared with
// the baseline included) is compiled for more than the build's baseline, and the same program
// runs on every x86-64. CONV_BULK_AARCH64 is 1 exactly where the neon kind is built: 64-bit ARM,
// little-endian, where Advanced SIMD is part of the architecture's base, so that its functions
// need no mark and no run-time choice.
#pragma once

#include "conversion/numeric/hardware_binary64.hpp"

// AVX2 with the population count and the bit instructions of BMI1, which every AVX2 processor
// has; AVX-512 with its byte and word instructions, the 128- and 256-bit forms, the byte
// permutations and compresses (VBMI, VBMI2) and BMI2.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CONV_BULK_X86_64 1
#define CONV_AVX2_TARGET __attribute__((target("avx2,popcnt,bmi")))
#define CONV_AVX512_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,popcnt,bmi,bmi2")))
#else
#define CONV_BULK_X86_64 0
#endif

// What the vector kinds' shared steps (bulk/vector/) are built for: on x86-64 AVX2, whose
// functions the AVX-512 kind's include, and on 64-bit ARM the build's own instructions.
#if CONV_BULK_X86_64
#define CONV_VECTOR_TARGET CONV_AVX2_TARGET
#else
#define CONV_VECTOR_TARGET
#endif

#if defined(__aarch64__) && defined(__ARM_NEON) && !defined(__ARM_BIG_ENDIAN) && \
    (defined(__GNUC__) || defined(__clang__))
#define CONV_BULK_AARCH64 1
#else
#define CONV_BULK_AARCH64 0
#endif

#if CONV_BULK_X86_64 || CONV_BULK_AARCH64
// The vector stages' proofs count on binary64 arithmetic rounded once per operation.
static_assert(conv::hardware_binary64);
#endif
