// Runs tesk's or varu's loop on standard input and output, as the program does, with the bulk
// stages of a chosen kind: so that bench/bulk.sh can time every kind a processor runs from one
// build, while the programs themselves take no arguments.
//
//   kind_runner tesk|varu baseline|avx2|avx512|neon
#include <cstdio>
#include <optional>
#include <string_view>

#include "conversion/bulk/kinds.hpp"
#include "conversion/conversion_loop.hpp"
#include "tesk/mils_to_millimetres.hpp"
#include "varu/millimetres_to_mils.hpp"

namespace {

std::optional<conv::BulkKind> kind_named(std::string_view name) {
  if (name == conv::bulk_kind_name(conv::BulkKind::baseline)) return conv::BulkKind::baseline;
  for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
    if (conv::bulk_kind_name(kind) == name) return kind;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view program = argc == 3 ? argv[1] : "";
  const std::optional<conv::BulkKind> kind = argc == 3 ? kind_named(argv[2]) : std::nullopt;
  if ((program != "tesk" && program != "varu") || !kind) {
    std::fprintf(stderr, "usage: kind_runner tesk|varu KIND (baseline, avx2, avx512, neon)\n");
    return 2;
  }
  if (!conv::can_run(*kind)) {
    std::fprintf(stderr, "kind_runner: %s does not run here\n", argv[2]);
    return 2;
  }
  if (program == "tesk") {
    return conv::run_conversion_loop(
        "tesk", "[CONV TESK] Mils->Milimeter, 0=exit:", tesk::MilsToMillimetres{},
        conv::platform_system_calls(), *kind);
  }
  return conv::run_conversion_loop("varu", "[CONV VARU] Milimeter->Mils, 0=exit:",
                                   varu::MillimetresToMils{}, conv::platform_system_calls(), *kind);
}
