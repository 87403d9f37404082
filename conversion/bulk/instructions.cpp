/*
 * Decides at run time which kind of bulk stages may be used, combining what the build contains
 * with what the processor reports, and gives each kind a printable name. The choice of the best
 * kind rests on the same test that callers can make for a single kind.
 */
#include "conversion/bulk/instructions.hpp"

namespace conv {

bool can_run(BulkInstructions instructions) {
  switch (instructions) {
    case BulkInstructions::baseline:
      return true;
    case BulkInstructions::avx2:
#if CONV_BULK_AVX2
      // The compiler's run-time library asks the processor (cpuid) and, for the wide registers,
      // whether the operating system saves them (xgetbv).
      __builtin_cpu_init();
      return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0 &&
             __builtin_cpu_supports("bmi") != 0;
#else
      return false;
#endif
    case BulkInstructions::avx512:
#if CONV_BULK_AVX512
      // The AVX2 test comes first because it also runs __builtin_cpu_init, which the feature reads
      // after it rely on.
      return can_run(BulkInstructions::avx2) && __builtin_cpu_supports("avx512f") != 0 &&
             __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
             __builtin_cpu_supports("avx512vbmi") != 0 &&
             __builtin_cpu_supports("avx512vbmi2") != 0 && __builtin_cpu_supports("bmi2") != 0;
#else
      return false;
#endif
  }
  // Reached only by a value outside the enumerators, which counts as not runnable.
  return false;
}

BulkInstructions best_bulk_instructions() {
  // Widest first: a processor that passes this test passes the avx2 one too, so the reverse order
  // would never choose avx512.
  if (can_run(BulkInstructions::avx512)) return BulkInstructions::avx512;
  return can_run(BulkInstructions::avx2) ? BulkInstructions::avx2 : BulkInstructions::baseline;
}

std::string_view bulk_instructions_name(BulkInstructions instructions) {
  switch (instructions) {
    case BulkInstructions::baseline:
      return "baseline";
    case BulkInstructions::avx2:
      return "avx2";
    case BulkInstructions::avx512:
      return "avx512";
  }
  return "baseline";
}

}  // namespace conv
