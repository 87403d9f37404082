// Both conversions against x87 long double for every binary32 bit pattern: zeros, subnormals,
// normals, infinities and every NaN. Each way that some platform's programs take is checked, not
// only the one chosen here: the choice as the programs make it, the two steps on their own, the
// one product in integers (which 32-bit x86 takes) wherever it answers, and the bulk path's AVX2
// and AVX-512 one products wherever the processor runs them and they answer.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "conversion/bulk/bulk_path.hpp"
#include "conversion/bulk/kinds.hpp"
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

constexpr std::size_t vector_kinds = std::size(conv::vector_bulk_kinds);

// Which of the vector kinds this processor runs, in the order of vector_bulk_kinds.
const std::array<bool, vector_kinds>& vector_kinds_run() {
  static const std::array<bool, vector_kinds> run = [] {
    std::array<bool, vector_kinds> kinds{};
    for (std::size_t k = 0; k < vector_kinds; ++k) {
      kinds[k] = conv::can_run(conv::vector_bulk_kinds[k]);
    }
    return kinds;
  }();
  return run;
}

// The index of the first of `count` answers that `declined` leaves in and that disagrees with the
// x87's, or count.
std::size_t first_wrong_taken(const float* answers, std::uint64_t declined,
                              const std::uint32_t* x87, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if ((declined >> i & 1) == 0 && bits(answers[i]) != x87[i]) return i;
  }
  return count;
}

// One program's answers to one input, each way, beside the x87's.
struct Answers {
  std::uint32_t x87;
  std::uint32_t chosen;
  std::uint32_t two_steps;
  std::optional<std::uint32_t> one_product_in_integers;
  // The one products of each vector kind, where the processor runs them and they answer.
  std::array<std::optional<std::uint32_t>, vector_kinds> vector_one_products;

  bool agree() const {
    return chosen == x87 && two_steps == x87 &&
           (!one_product_in_integers || *one_product_in_integers == x87) &&
           std::all_of(vector_one_products.begin(), vector_one_products.end(),
                       [&](const auto& answer) { return !answer || *answer == x87; });
  }
};

// A program's ways as template arguments, so that each is compiled into the sweep's loop.
template <float (*x87)(float), float (*chosen)(float), float (*two_steps)(float),
          const conv::x87::Extended& one_product_factor, class Conversion>
Answers answers(std::uint32_t pattern, bool with_vector) {
  const float x = from_bits(pattern);
  Answers result{bits(x87(x)),
                 bits(chosen(x)),
                 bits(two_steps(x)),
                 conv::x87::one_product_in_integers(pattern, one_product_factor),
                 {}};
  for (std::size_t k = 0; with_vector && k < vector_kinds; ++k) {
    float answer;
    if (vector_kinds_run()[k] &&
        conv::bulk_stages(conv::vector_bulk_kinds[k])
                .one_products(&x, 1, *Conversion::one_product_factor, &answer) == 0) {
      result.vector_one_products[k] = bits(answer);
    }
  }
  return result;
}

// Each way of one program for one pattern: with the vector one products on their own where asked
// (to show a disagreement), without them where the block's call checks them.
Answers tesk_answers(std::uint32_t pattern, bool with_vector = true) {
  return answers<hardware_x87::mils_to_millimetres, tesk::mils_to_millimetres,
                 tesk::mils_to_millimetres_in_steps, conv::x87::millimetres_per_mil,
                 tesk::MilsToMillimetres>(pattern, with_vector);
}

Answers varu_answers(std::uint32_t pattern, bool with_vector = true) {
  return answers<hardware_x87::millimetres_to_mils, varu::millimetres_to_mils,
                 varu::millimetres_to_mils_in_steps, conv::x87::mils_per_millimetre,
                 varu::MillimetresToMils>(pattern, with_vector);
}

// The bulk path's AVX2 and AVX-512 one products of a block of values against the x87's answers,
// each in one call as the bulk path makes it, where the processor runs them: the index of the
// first one that answers and disagrees, or count.
template <class Conversion>
std::size_t first_wrong_vector(const float* values, const std::uint32_t* x87, std::size_t count) {
  std::size_t wrong = count;
  float answers[64];
  for (std::size_t k = 0; k < vector_kinds; ++k) {
    if (!vector_kinds_run()[k]) continue;
    const std::uint64_t declined =
        conv::bulk_stages(conv::vector_bulk_kinds[k])
            .one_products(values, count, *Conversion::one_product_factor, answers);
    wrong = std::min(wrong, first_wrong_taken(answers, declined, x87, count));
  }
  return wrong;
}

// The patterns first, first + stride, ... below end, a block at a time: every way but the vector
// one products pattern by pattern, those for the whole block. Returns the lowest wrong pattern,
// or end.
std::uint64_t first_wrong(std::uint64_t first, std::uint64_t end, std::uint64_t stride) {
  constexpr std::size_t block = 64;  // what one call of the vector one products takes
  for (std::uint64_t block_first = first; block_first < end; block_first += block * stride) {
    float values[block];
    std::uint32_t tesk_x87[block];
    std::uint32_t varu_x87[block];
    std::size_t count = 0;
    for (std::uint64_t bits = block_first; bits < end && count < block; bits += stride, ++count) {
      const auto pattern = static_cast<std::uint32_t>(bits);
      const Answers tesk = tesk_answers(pattern, false);
      const Answers varu = varu_answers(pattern, false);
      if (!tesk.agree() || !varu.agree()) return bits;
      values[count] = from_bits(pattern);
      tesk_x87[count] = tesk.x87;
      varu_x87[count] = varu.x87;
    }
    const std::size_t wrong =
        std::min(first_wrong_vector<tesk::MilsToMillimetres>(values, tesk_x87, count),
                 first_wrong_vector<varu::MillimetresToMils>(values, varu_x87, count));
    if (wrong < count) return block_first + wrong * stride;
  }
  return end;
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
  for (std::size_t k = 0; k < vector_kinds; ++k) {
    const std::optional<std::uint32_t>& answer = answers.vector_one_products[k];
    const std::string_view name = conv::bulk_kind_name(conv::vector_bulk_kinds[k]);
    if (answer) {
      std::printf(", %.*s one product 0x%08X", static_cast<int>(name.size()), name.data(),
                  static_cast<unsigned>(*answer));
    } else {
      std::printf(", %.*s one product declined or not run here", static_cast<int>(name.size()),
                  name.data());
    }
  }
  std::printf("\n");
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
  const exhaustive::SweepResult result = exhaustive::sweep_binary32_in_ranges(first_wrong);
  if (result.disagreement != exhaustive::pattern_count) {
    print_disagreement(static_cast<std::uint32_t>(result.disagreement));
  }
  std::printf(
      "tesk and varu against x87 long double (as chosen, in two steps, in one product in "
      "integers, in the AVX2 and AVX-512 one products where they run): %llu of %llu agree, %.1f s "
      "on %u "
      "threads\n",
      static_cast<unsigned long long>(result.agreed),
      static_cast<unsigned long long>(exhaustive::pattern_count), result.seconds, result.threads);
  return result.agreed == exhaustive::pattern_count ? 0 : 1;
}
