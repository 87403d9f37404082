// Per-number costs on the bulk path: reading a number, each conversion and the answer text on
// their own, and with each kind of bulk stages the processor runs, the whole loop of each program
// (input to output, in memory), each stage over one batch of lengths, and the text stage over a
// batch of each shape of number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/shapes.hpp"
#include "conversion/bulk/bulk_path.hpp"
#include "conversion/bulk/kinds.hpp"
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
// read from memory in large reads, output collected and dropped, the bulk path with the stages of
// `kind`. Whatever the loop does inside, this is the cost per number of a bulk run, without the
// system calls.
template <class Convert>
void conversion_loop(benchmark::State& state, conv::BulkKind kind) {
  const std::string text = typical_lengths(100'000);
  const auto numbers = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n'));
  for (auto _ : state) {
    fake::Console console;
    console.input = text;
    console.log_writes = false;
    const fake::Use use(console);
    benchmark::DoNotOptimize(conv::run_conversion_loop("bench", "[CONV BENCH] 0=exit:", Convert{},
                                                       fake::system_calls, kind));
    // A zero among the lengths would end the loop early and time less than it claims.
    if (console.reads.back().length != 0) {
      state.SkipWithError("the loop ended before the end of its input");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * numbers);
}

// One batch of the lengths, as the bulk path's stages take it, and what each stage makes of it.
struct Batch {
  std::string bytes;
  conv::TextEnds ends;
  conv::BatchValues values;
  std::size_t count;
  conv::BatchValues answers;
};

// The batch of `texts` (at most bulk_batch_size of them): after a line end, as every batch but a
// file's first begins (the byte that ended the batch before), so that a kind's lane texts take
// its first text too.
Batch batch_of(const std::string& texts) {
  Batch batch;
  batch.bytes = "\n";
  batch.bytes += texts;
  batch.bytes += std::string(conv::batch_readable_past, '\n');
  const char* const begin = batch.bytes.data();
  const char* const end = begin + batch.bytes.size() - conv::batch_readable_past;
  const conv::BulkStages& baseline = conv::bulk_stages(conv::BulkKind::baseline);
  baseline.find_text_ends(begin, end, batch.ends);
  batch.count = conv::read_texts(begin, batch.ends, batch.values, baseline);
  conv::convert_values(batch.values, batch.count, batch.answers, tesk::MilsToMillimetres{},
                       baseline);
  return batch;
}

Batch typical_batch() {
  return batch_of(typical_lengths(conv::bulk_batch_size));
}

// A batch of one shape of make_shapes, with its numbers and seed.
Batch shape_batch(const bench_shapes::Shape& shape) {
  bench_shapes::Random random(bench_shapes::default_seed);
  std::string texts;
  for (std::uint64_t i = 0; i < conv::bulk_batch_size; ++i) texts += shape.number(random, i);
  return batch_of(texts);
}

// Each stage of `kind` alone, over one batch again and again, per number.
void text_ends_stage(benchmark::State& state, conv::BulkKind kind) {
  const Batch batch = typical_batch();
  const conv::BulkStages& stages = conv::bulk_stages(kind);
  const char* const begin = batch.bytes.data();
  conv::TextEnds ends;
  for (auto _ : state) {
    stages.find_text_ends(begin, begin + batch.bytes.size() - conv::batch_readable_past, ends);
    benchmark::DoNotOptimize(ends);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch.count));
}

void texts_of(benchmark::State& state, conv::BulkKind kind, const Batch& batch) {
  const conv::BulkStages& stages = conv::bulk_stages(kind);
  conv::BatchValues values;
  for (auto _ : state) {
    benchmark::DoNotOptimize(conv::read_texts(batch.bytes.data(), batch.ends, values, stages));
    benchmark::DoNotOptimize(values);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch.count));
}

void texts_stage(benchmark::State& state, conv::BulkKind kind) {
  texts_of(state, kind, typical_batch());
}

// The text stage on a batch of each shape of number (shapes.hpp), where the kinds differ most.
void shape_texts_stage(benchmark::State& state, conv::BulkKind kind,
                       const bench_shapes::Shape* shape) {
  texts_of(state, kind, shape_batch(*shape));
}

template <class Convert>
void conversions_stage(benchmark::State& state, conv::BulkKind kind) {
  const Batch batch = typical_batch();
  const conv::BulkStages& stages = conv::bulk_stages(kind);
  conv::BatchValues answers;
  for (auto _ : state) {
    conv::convert_values(batch.values, batch.count, answers, Convert{}, stages);
    benchmark::DoNotOptimize(answers);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch.count));
}

void answer_lines_stage(benchmark::State& state, conv::BulkKind kind) {
  const Batch batch = typical_batch();
  const conv::BulkStages& stages = conv::bulk_stages(kind);
  static constexpr conv::PromptAndLead texts("[CONV TESK] Mils->Milimeter, 0=exit:");
  std::vector<char> lines(conv::bulk_batch_size * conv::PromptAndLead::line_room);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        stages.put_answer_lines(batch.answers.data(), batch.count, texts, lines.data()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch.count));
}

// The loop and each stage with every kind this processor runs, named after the kind
// ("tesk_loop/avx2"), so that one build times every kind.
void register_kind_benchmarks() {
  std::vector<conv::BulkKind> kinds = {conv::BulkKind::baseline};
  for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
    if (conv::can_run(kind)) kinds.push_back(kind);
  }
  for (const conv::BulkKind kind : kinds) {
    const std::string name(conv::bulk_kind_name(kind));
    benchmark::RegisterBenchmark(("tesk_loop/" + name).c_str(),
                                 conversion_loop<tesk::MilsToMillimetres>, kind);
    benchmark::RegisterBenchmark(("varu_loop/" + name).c_str(),
                                 conversion_loop<varu::MillimetresToMils>, kind);
    benchmark::RegisterBenchmark(("text_ends/" + name).c_str(), text_ends_stage, kind);
    benchmark::RegisterBenchmark(("texts/" + name).c_str(), texts_stage, kind);
    benchmark::RegisterBenchmark(("tesk_conversions/" + name).c_str(),
                                 conversions_stage<tesk::MilsToMillimetres>, kind);
    benchmark::RegisterBenchmark(("varu_conversions/" + name).c_str(),
                                 conversions_stage<varu::MillimetresToMils>, kind);
    benchmark::RegisterBenchmark(("answer_lines/" + name).c_str(), answer_lines_stage, kind);
    for (const bench_shapes::Shape& shape : bench_shapes::shapes) {
      std::string shape_name = "texts/";
      shape_name += shape.name;
      shape_name += "/";
      shape_name += name;
      benchmark::RegisterBenchmark(shape_name.c_str(), shape_texts_stage, kind, &shape);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_kind_benchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
