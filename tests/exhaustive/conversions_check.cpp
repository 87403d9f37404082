// Both conversions against x87 long double for every binary32 bit pattern: zeros, subnormals,
// normals, infinities and every NaN.
#include <cstdint>
#include <cstdio>

#include "tesk/mils_to_millimetres.hpp"
#include "tests/exhaustive/sweep.hpp"
#include "tests/support.hpp"
#include "tests/x87_reference.hpp"
#include "varu/millimetres_to_mils.hpp"

namespace {

// CTest's SKIP_RETURN_CODE for this test.
constexpr int skipped = 77;

using support::bits;
using support::from_bits;

bool agrees(std::uint32_t pattern) {
  const float x = from_bits(pattern);
  return bits(tesk::mils_to_millimetres(x)) == bits(hardware_x87::mils_to_millimetres(x)) &&
         bits(varu::millimetres_to_mils(x)) == bits(hardware_x87::millimetres_to_mils(x));
}

void print_disagreement(std::uint32_t pattern) {
  const float x = from_bits(pattern);
  std::printf("first disagreement at input 0x%08X (%.9g)\n", static_cast<unsigned>(pattern),
              static_cast<double>(x));
  std::printf("  tesk: 0x%08X, x87 0x%08X\n",
              static_cast<unsigned>(bits(tesk::mils_to_millimetres(x))),
              static_cast<unsigned>(bits(hardware_x87::mils_to_millimetres(x))));
  std::printf("  varu: 0x%08X, x87 0x%08X\n",
              static_cast<unsigned>(bits(varu::millimetres_to_mils(x))),
              static_cast<unsigned>(bits(hardware_x87::millimetres_to_mils(x))));
}

}  // namespace

int main() {
  if (!hardware_x87::extended_available()) {
    std::printf(
        "skipped: long double is not the x87 extended format rounding to 64 bits here, so there "
        "is no reference to compare the conversions with\n");
    return skipped;
  }
  const exhaustive::SweepResult result = exhaustive::sweep_binary32(agrees);
  if (result.disagreement != exhaustive::pattern_count) {
    print_disagreement(static_cast<std::uint32_t>(result.disagreement));
  }
  std::printf("tesk and varu against x87 long double: %llu of %llu agree, %.1f s on %u threads\n",
              static_cast<unsigned long long>(result.agreed),
              static_cast<unsigned long long>(exhaustive::pattern_count), result.seconds,
              result.threads);
  return result.agreed == exhaustive::pattern_count ? 0 : 1;
}
