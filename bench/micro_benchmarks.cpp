// Per-number costs on the bulk path: reading a number, each conversion and the answer text on
// their own, and the whole loop of each program, input to output, in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_loop.hpp"
#include "conversion/io/byte_streams.hpp"
#include "conversion/reading/number_reader.hpp"
#include "conversion/writing/answer_text.hpp"
#include "tesk/mils_to_millimetres.hpp"
#include "tests/fake_console.hpp"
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

// The reader as the programs run it: from their input buffer, filled by reads of a file in
// memory, so that the common case is taken straight from the buffer.
void read_number(benchmark::State& state) {
  const std::string text = typical_lengths(100'000);
  std::size_t numbers = 0;
  for (auto _ : state) {
    fake::Console console;
    console.input = text;
    const fake::Use use(console);
    const auto in = std::make_unique<conv::InputBuffer>(fake::system_calls, 0);
    for (;;) {
      const conv::ReadResult read = conv::read_number(*in);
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

// The whole loop of a program, as it runs on a file of lengths with its output to a file: input
// read from memory in large reads, output collected and dropped. Whatever the loop does inside,
// this is the cost per number of a bulk run, without the system calls.
template <float (*convert)(float)>
void conversion_loop(benchmark::State& state) {
  const std::string text = typical_lengths(100'000);
  const auto numbers = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
  for (auto _ : state) {
    fake::Console console;
    console.input = text;
    console.log_writes = false;
    const fake::Use use(console);
    benchmark::DoNotOptimize(conv::run_conversion_loop(
        "bench", "[CONV BENCH] 0=exit:", [](float x) { return convert(x); }, fake::system_calls));
    // A zero among the lengths would end the loop early and time less than it claims.
    if (console.reads.back().length != 0) {
      state.SkipWithError("the loop ended before the end of its input");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * numbers);
}
BENCHMARK(conversion_loop<tesk::mils_to_millimetres>)->Name("tesk_loop");
BENCHMARK(conversion_loop<varu::millimetres_to_mils>)->Name("varu_loop");

}  // namespace

BENCHMARK_MAIN();
