// Writes N lengths with three decimals between 0 and 10000, one per line, then a 0 line; the
// same N and seed give the same bytes on every platform.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char** argv) {
  const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10'000'000;
  const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261223;
  std::mt19937_64 random(seed);
  std::string block;
  for (unsigned long long i = 0; i < count; ++i) {
    // Thousandths from 0 to 10,000,000; the slight modulo bias does not matter here.
    const std::uint64_t thousandths = random() % 10'000'001;
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%llu.%03llu\n",
                                     static_cast<unsigned long long>(thousandths / 1000),
                                     static_cast<unsigned long long>(thousandths % 1000));
    block.append(line, static_cast<std::size_t>(length));
    if (block.size() > (1 << 20)) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  block.append("0\n");
  std::fwrite(block.data(), 1, block.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
