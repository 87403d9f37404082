// Both conversions against x87 long double for every binary32 bit pattern: zeros, subnormals,
// normals, infinities and every NaN. Each way that some platform's programs take is checked, not
// only the one chosen here: the choice as the programs make it, the two steps on their own, the
// one product in integers (which 32-bit x86 takes) wherever it answers, and the bulk path's AVX2
// one products wherever the processor runs them and they answer.
#include <cstdint>
#include <cstdio>
#include <optional>

#include "conversion/bulk/instructions.hpp"
#include "conversion/bulk/one_products_avx2.hpp"
#include "conversion/x87/extended.hpp"
#include "conversion/x87/length_constants.hpp"
#include "conversion/x87/one_product_in_integers.hpp"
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

// One program's answers to one input, each way, beside the x87's.
struct Answers {
  std::uint32_t x87;
  std::uint32_t chosen;
  std::uint32_t two_steps;
  std::optional<std::uint32_t> one_product_in_integers;
  std::optional<std::uint32_t> one_products_avx2;  // where the processor runs them

  bool agree() const {
    return chosen == x87 && two_steps == x87 &&
           (!one_product_in_integers || *one_product_in_integers == x87) &&
           (!one_products_avx2 || *one_products_avx2 == x87);
  }
};

// The bulk path's AVX2 one product of x, where the processor runs it and it does not decline.
std::optional<std::uint32_t> one_product_avx2([[maybe_unused]] float x,
                                              [[maybe_unused]] double factor) {
#if CONV_BULK_AVX2
  static const bool avx2 = conv::can_run(conv::BulkInstructions::avx2);
  float answer;
  if (avx2 && conv::one_products_avx2(&x, 1, factor, &answer) == 0) return bits(answer);
#endif
  return std::nullopt;
}

// A program's ways as template arguments, so that each is compiled into the sweep's loop.
template <float (*x87)(float), float (*chosen)(float), float (*two_steps)(float),
          const conv::x87::Extended& one_product_factor, class Conversion>
Answers answers(std::uint32_t pattern) {
  const float x = from_bits(pattern);
  return {bits(x87(x)), bits(chosen(x)), bits(two_steps(x)),
          conv::x87::one_product_in_integers(pattern, one_product_factor),
          one_product_avx2(x, Conversion::one_product_factor)};
}

Answers tesk_answers(std::uint32_t pattern) {
  return answers<hardware_x87::mils_to_millimetres, tesk::mils_to_millimetres,
                 tesk::mils_to_millimetres_in_steps, conv::x87::millimetres_per_mil,
                 tesk::MilsToMillimetres>(pattern);
}

Answers varu_answers(std::uint32_t pattern) {
  return answers<hardware_x87::millimetres_to_mils, varu::millimetres_to_mils,
                 varu::millimetres_to_mils_in_steps, conv::x87::mils_per_millimetre,
                 varu::MillimetresToMils>(pattern);
}

bool agrees(std::uint32_t pattern) {
  return tesk_answers(pattern).agree() && varu_answers(pattern).agree();
}

void print_answers(const char* name, const Answers& answers) {
  std::printf("  %s: x87 0x%08X, chosen 0x%08X, two steps 0x%08X, one product in integers ", name,
              static_cast<unsigned>(answers.x87), static_cast<unsigned>(answers.chosen),
              static_cast<unsigned>(answers.two_steps));
  if (answers.one_product_in_integers) {
    std::printf("0x%08X", static_cast<unsigned>(*answers.one_product_in_integers));
  } else {
    std::printf("declined");
  }
  if (answers.one_products_avx2) {
    std::printf(", AVX2 one product 0x%08X\n", static_cast<unsigned>(*answers.one_products_avx2));
  } else {
    std::printf(", AVX2 one product declined or not run here\n");
  }
}

void print_disagreement(std::uint32_t pattern) {
  std::printf("first disagreement at input 0x%08X (%.9g)\n", static_cast<unsigned>(pattern),
              static_cast<double>(from_bits(pattern)));
  print_answers("tesk", tesk_answers(pattern));
  print_answers("varu", varu_answers(pattern));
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
  std::printf(
      "tesk and varu against x87 long double (as chosen, in two steps, in one product in "
      "integers, in the AVX2 one products where they run): %llu of %llu agree, %.1f s on %u "
      "threads\n",
      static_cast<unsigned long long>(result.agreed),
      static_cast<unsigned long long>(exhaustive::pattern_count), result.seconds, result.threads);
  return result.agreed == exhaustive::pattern_count ? 0 : 1;
}
