// Writes N numbers of one shape (shapes.hpp), then a 0 line, for the bulk benchmark's table
// (bench/bulk.sh --shapes).
//
// usage: make_shapes SHAPE N [SEED]; make_shapes --list names the shapes and an example of each.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/shapes.hpp"

using bench_shapes::Random;
using bench_shapes::Shape;
using bench_shapes::shapes;

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
    for (const Shape& shape : shapes) std::printf("%s\t%s\n", shape.name, shape.example);
    return 0;
  }
  const Shape* shape = nullptr;
  for (const Shape& s : shapes) {
    if (argc > 1 && std::strcmp(argv[1], s.name) == 0) shape = &s;
  }
  if (shape == nullptr || argc < 3) {
    std::fprintf(stderr, "usage: make_shapes SHAPE N [SEED], or make_shapes --list\n");
    return 2;
  }
  const unsigned long long count = std::strtoull(argv[2], nullptr, 10);
  const unsigned long long seed =
      argc > 3 ? std::strtoull(argv[3], nullptr, 10) : bench_shapes::default_seed;
  Random random(seed);
  std::string block;
  for (unsigned long long i = 0; i < count; ++i) {
    block += shape->number(random, i);
    if (block.size() > (1 << 20)) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  }
  block += "\n0\n";
  std::fwrite(block.data(), 1, block.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
