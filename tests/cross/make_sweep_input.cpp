// Writes one chunk of the sweep's input: the text of every finite, nonzero binary32 bit pattern
// from FIRST to FIRST + COUNT - 1, in order, one a line:
//
//   make_sweep_input FIRST COUNT          the chunk's input
//   make_sweep_input FIRST COUNT LINE     the pattern (in hex) and text of the chunk's LINE-th
//                                         input (from 1), for naming a difference
//
// Zeros are left out (a zero ends the programs, so .ci/sweep.sh gives them alone), and so are
// infinities and NaNs, which the programs cannot read as numbers.
//
// Each text is the value with nine significant digits (%.8e), which reads back as exactly that
// binary32 value through the programs' two roundings (text to the nearest binary64, that to the
// nearest binary32): the text lies within half a unit of its ninth digit of the value, at most
// 5e-9 of it, while the nearest point halfway to a neighbouring binary32 value is at least 2^-25
// (about 3e-8) of it away; the binary64 rounding moves it by at most 2^-53 of it more, so the
// rounding to binary32 still lands on the value. For subnormals the halfway points are further
// still, relatively.
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool finite_nonzero(std::uint32_t pattern) {
  const std::uint32_t magnitude = pattern & 0x7FFF'FFFF;
  return magnitude != 0 && magnitude < 0x7F80'0000;
}

// The text of a pattern's value at `out`, with its line end; returns its end.
char* put_text(std::uint32_t pattern, char* out, char* room_end) {
  const double value = std::bit_cast<float>(pattern);
  char* end = std::to_chars(out, room_end, value, std::chars_format::scientific, 8).ptr;
  *end++ = '\n';
  return end;
}

unsigned long long argument(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 0);
  if (*text == '\0' || *end != '\0') {
    std::fprintf(stderr, "make_sweep_input: not a number: %s\n", text);
    std::exit(2);
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: make_sweep_input FIRST COUNT [LINE]\n");
    return 2;
  }
  const unsigned long long first = argument(argv[1]);
  const unsigned long long count = argument(argv[2]);
  if (first + count > (1ull << 32)) {
    std::fprintf(stderr, "make_sweep_input: the chunk runs past the last pattern\n");
    return 2;
  }
  const unsigned long long wanted_line = argc == 4 ? argument(argv[3]) : 0;

  // Lines of at most 16 bytes ("-1.23456789e-38\n"), written in blocks.
  std::array<char, 1 << 16> block;
  char* out = block.data();
  unsigned long long line = 0;
  for (unsigned long long p = first; p < first + count; ++p) {
    const auto pattern = static_cast<std::uint32_t>(p);
    if (!finite_nonzero(pattern)) continue;
    if (wanted_line != 0) {
      if (++line == wanted_line) {
        char text[32];
        *put_text(pattern, text, text + sizeof text) = '\0';
        std::printf("0x%08X %s", static_cast<unsigned>(pattern), text);
        return 0;
      }
      continue;
    }
    out = put_text(pattern, out, block.data() + block.size());
    if (block.data() + block.size() - out < 32) {
      std::fwrite(block.data(), 1, static_cast<std::size_t>(out - block.data()), stdout);
      out = block.data();
    }
  }
  std::fwrite(block.data(), 1, static_cast<std::size_t>(out - block.data()), stdout);
  if (wanted_line != 0) {
    std::fprintf(stderr, "make_sweep_input: the chunk has fewer than %llu inputs\n", wanted_line);
    return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
