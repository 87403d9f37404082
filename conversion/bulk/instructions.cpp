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
  }
  return false;
}

BulkInstructions best_bulk_instructions() {
  return can_run(BulkInstructions::avx2) ? BulkInstructions::avx2 : BulkInstructions::baseline;
}

std::string_view bulk_instructions_name(BulkInstructions instructions) {
  return instructions == BulkInstructions::avx2 ? "avx2" : "baseline";
}

}  // namespace conv
