// Per-number costs of the pieces on the bulk path: reading a number, each conversion, and the
// answer text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/answer_text.hpp"
#include "conversion/number_reader.hpp"
#include "conversion/string_source.hpp"
#include "tesk/mils_to_millimetres.hpp"
#include "varu/millimetres_to_mils.hpp"

namespace {

// Lengths as the bulk benchmark writes them: three decimals, 0 to 10000.
std::string typical_lengths(std::size_t count) {
  std::mt19937_64 random(1);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t thousandths = random() % 10'000'001;
    text += std::to_string(thousandths / 1000) + "." +
            std::to_string(1000 + thousandths % 1000).substr(1) + "\n";
  }
  return text;
}

std::vector<float> typical_values(std::size_t count) {
  std::mt19937_64 random(2);
  std::vector<float> values;
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(static_cast<float>(random() % 10'000'001) / 1000.0f);
  }
  return values;
}

using conv::StringSource;

void read_number(benchmark::State& state) {
  const std::string text = typical_lengths(100'000);
  std::size_t numbers = 0;
  for (auto _ : state) {
    StringSource in(text);
    for (;;) {
      const conv::ReadResult read = conv::read_number(in);
      if (read.outcome != conv::ReadOutcome::number) break;
      benchmark::DoNotOptimize(read.value);
      ++numbers;
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(numbers));
}
BENCHMARK(read_number);

template <float (*convert)(float)>
void conversion(benchmark::State& state) {
  const std::vector<float> values = typical_values(4096);
  for (auto _ : state) {
    for (const float x : values) benchmark::DoNotOptimize(convert(x));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(conversion<tesk::mils_to_millimetres>)->Name("mils_to_millimetres");
BENCHMARK(conversion<varu::millimetres_to_mils>)->Name("millimetres_to_mils");
// The two steps alone, which the one product above stands in for nearly always.
BENCHMARK(conversion<tesk::mils_to_millimetres_in_steps>)->Name("mils_to_millimetres_in_steps");
BENCHMARK(conversion<varu::millimetres_to_mils_in_steps>)->Name("millimetres_to_mils_in_steps");

void answer_text(benchmark::State& state) {
  const std::vector<float> values = typical_values(4096);
  char text[conv::max_answer_text];
  for (auto _ : state) {
    for (const float x : values) {
      benchmark::DoNotOptimize(conv::write_answer_text(x, text));
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(answer_text);

}  // namespace

BENCHMARK_MAIN();
