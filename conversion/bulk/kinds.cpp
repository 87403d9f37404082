// The table of kinds: the one place that says which kinds this build holds, what each needs of
// the processor, and where its stages are. Adding a kind is a folder of its stages and a row here.
#include "conversion/bulk/kinds.hpp"

#include <iterator>

#include "conversion/bulk/avx2/avx2.hpp"
#include "conversion/bulk/avx512/avx512.hpp"
#include "conversion/bulk/baseline/baseline.hpp"
#include "conversion/bulk/neon/neon.hpp"
#include "conversion/bulk/vector/targets.hpp"

namespace conv {
namespace {

struct KindRow {
  BulkKind kind;
  bool (*runs_here)();
  BulkStages stages;
};

// Fastest last. On x86-64 the processor's answers come from the compiler's run-time library, which
// asks the processor (cpuid) and, for the wide registers, whether the operating system saves them
// (xgetbv).
constexpr KindRow kind_rows[] = {
    {BulkKind::baseline,
     [] { return true; },
     {baseline::find_text_ends, nullptr, nullptr, baseline::put_answer_lines}},
#if CONV_BULK_X86_64
    {BulkKind::avx2,
     [] {
       __builtin_cpu_init();
       return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0 &&
              __builtin_cpu_supports("bmi") != 0;
     },
     {avx2::find_text_ends, avx2::read_lane_texts, avx2::one_products, avx2::put_answer_lines}},
    {BulkKind::avx512,
     [] {
       return can_run(BulkKind::avx2) && __builtin_cpu_supports("avx512f") != 0 &&
              __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0 &&
              __builtin_cpu_supports("avx512vbmi") != 0 &&
              __builtin_cpu_supports("avx512vbmi2") != 0 && __builtin_cpu_supports("bmi2") != 0;
     },
     {avx512::find_text_ends, avx512::read_lane_texts, avx512::one_products,
      avx512::put_answer_lines}},
#endif
#if CONV_BULK_AARCH64
    {BulkKind::neon,
     [] { return true; },
     {neon::find_text_ends, neon::read_lane_texts, neon::one_products, neon::put_answer_lines}},
#endif
};

const KindRow* row_of(BulkKind kind) {
  for (const KindRow& row : kind_rows) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace

bool can_run(BulkKind kind) {
  const KindRow* const row = row_of(kind);
  return row != nullptr && row->runs_here();
}

BulkKind best_bulk_kind() {
  for (std::size_t i = std::size(kind_rows); i-- > 1;) {
    if (kind_rows[i].runs_here()) return kind_rows[i].kind;
  }
  return BulkKind::baseline;
}

const BulkStages& bulk_stages(BulkKind kind) {
  const KindRow* const row = row_of(kind);
  return row != nullptr ? row->stages : kind_rows[0].stages;
}

std::string_view bulk_kind_name(BulkKind kind) {
  switch (kind) {
    case BulkKind::baseline:
      return "baseline";
    case BulkKind::avx2:
      return "avx2";
    case BulkKind::avx512:
      return "avx512";
    case BulkKind::neon:
      return "neon";
  }
  return "baseline";
}

}  // namespace conv
