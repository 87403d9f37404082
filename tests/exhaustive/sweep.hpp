// A check run over every binary32 bit pattern, spread over all hardware threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace exhaustive {

inline constexpr std::uint64_t pattern_count = std::uint64_t{1} << 32;

struct SweepResult {
  std::uint64_t agreed;        // patterns checked and found right
  std::uint64_t disagreement;  // the lowest pattern found wrong, pattern_count when none was
  double seconds;
  unsigned threads;
};

// Calls check_range(first, end, stride), which checks the patterns first, first + stride, ...
// below end and returns the lowest wrong one (end when all are right), over every pattern that is
// a multiple of the stride. The threads take chunks in turn rather than fixed shares, so a thread
// slowed by others (more threads than free cores) does not hold up the end. A wrong pattern stops
// its thread at once and the others at their next chunk. `agreed` counts the patterns checked
// below the first wrong one of each chunk.
template <class CheckRange>
SweepResult sweep_binary32_in_ranges(const CheckRange& check_range, std::uint64_t stride = 1) {
  // 4096 chunks: enough to balance the threads, few enough that taking one costs nothing.
  constexpr std::uint64_t chunk_size = std::uint64_t{1} << 20;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> next_chunk{0};
  std::atomic<std::uint64_t> agreed{0};
  std::atomic<std::uint64_t> disagreement{pattern_count};

  const auto work = [&] {
    std::uint64_t agreed_here = 0;
    while (disagreement.load() == pattern_count) {
      const std::uint64_t begin = next_chunk.fetch_add(chunk_size);
      if (begin >= pattern_count) break;
      const std::uint64_t end = begin + chunk_size;
      const std::uint64_t first = (begin + stride - 1) / stride * stride;
      if (first >= end) continue;
      const std::uint64_t wrong = check_range(first, end, stride);
      agreed_here += (wrong - first + stride - 1) / stride;
      if (wrong < end) {
        std::uint64_t lowest = disagreement.load();
        while (wrong < lowest && !disagreement.compare_exchange_weak(lowest, wrong)) {
        }
        break;
      }
    }
    agreed += agreed_here;
  };

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(work);
  for (std::thread& thread : pool) thread.join();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {agreed.load(), disagreement.load(), elapsed.count(), threads};
}

// Calls check(bits), which returns whether the pattern is right, for every pattern (for every
// stride-th one, from 0, when a stride is given; `agreed` then counts those).
template <class Check>
SweepResult sweep_binary32(const Check& check, std::uint64_t stride = 1) {
  return sweep_binary32_in_ranges(
      [&check](std::uint64_t first, std::uint64_t end, std::uint64_t step) {
        std::uint64_t bits = first;
        while (bits < end && check(static_cast<std::uint32_t>(bits))) bits += step;
        return std::min(bits, end);
      },
      stride);
}

}  // namespace exhaustive
