// Writes the input of the cross-target check: COUNT numbers (default 1000000) in the programs'
// input syntax, then a line holding 0. The same COUNT and SEED give the same bytes every time.
//
// The numbers are meant to reach every path of the reader, the two conversions and the answer
// text: every binary32 exponent (subnormals and the largest values included), texts near the
// rounding boundaries of text -> double -> single, texts longer than the short-text buffer, and
// answers beyond 10^18 and beyond the single-precision range. None of them reads as zero, which
// would end the programs before the rest of the input.
//
// Run it on the build host: it filters the zeros out with the host's strtod, which must be
// correctly rounded (glibc's is).
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

// Texts at the edges of binary32 and of the reader's syntax, written first.
constexpr std::string_view edge_texts[] = {
    "3.40282347e38",           // the largest binary32 value
    "3.4028235e38",            // the shortest text that reads as the largest value
    "3.4028235677973362e38",   // just below the midpoint to 2^128: still the largest value
    "3.4028235677973366e38",   // the midpoint itself, a tie that goes to infinity
    "-3.40282347e38",          //
    "1e39",                    // beyond binary32: infinity
    "-1e39",                   //
    "1.7976931348623157e308",  // the largest double
    "1e309",                   // beyond double as well
    "1e99999999999",           // an exponent of eleven digits
    "1.17549435e-38",          // the smallest normal
    "1.17549421e-38",          // the largest subnormal
    "1.40129846e-45",          // the smallest subnormal
    "-1.40129846e-45",         //
    "7.0064923216240862e-46",  // the double just above half the smallest subnormal: rounds up
    "2.1019476964872256e-45",  // one and a half times the smallest subnormal: a tie, up to even
    "1e-44",                   //
    "+5",
    "5.",
    ".5",
    "-.5",
    "1.2.3",
    "1.5e3.7",
    "1e",
    "1e+",
    "1E5",
    "1e+05",
    "1e-05",
    "000012.5000",
    "39.37",
    "34.9",
    "1000",
    "3937.0078125",
    "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899863",
    "0.0000000000000000000000000000000000000000000014012984643248170709237295832899161",
    "340282356779733661637539395458142568448.0000000000000000000000000000000000000000001",
};

struct Generator {
  std::mt19937_64 random;

  std::uint64_t bits() { return random(); }
  // Uniform enough for choosing among a few kinds; the modulo bias is irrelevant here.
  int below(int limit) { return static_cast<int>(random() % static_cast<std::uint64_t>(limit)); }
};

std::string format(const char* pattern, int precision, double value) {
  char text[256];
  const int length = std::snprintf(text, sizeof text, pattern, precision, value);
  return std::string(text, static_cast<std::size_t>(length));
}

// Any binary32 value but the zeros, infinities and NaNs; its exponent field is uniform, so every
// exponent and the subnormals (a field of zero) come up alike. Nine digits read back exactly.
std::string random_binary32(Generator& generator) {
  for (;;) {
    const auto pattern = static_cast<std::uint32_t>(generator.bits());
    const std::uint32_t exponent_field = (pattern >> 23) & 0xFF;
    const std::uint32_t magnitude = pattern & 0x7FFF'FFFF;
    if (exponent_field == 0xFF || magnitude == 0) continue;
    return format("%.*g", 9, static_cast<double>(std::bit_cast<float>(pattern)));
  }
}

// A binary64 value from 2^-152 to 2^130 with seventeen digits: the text's nearest double is that
// value, and its rounding to single is a second rounding, which reads must not skip.
std::string random_binary64(Generator& generator) {
  constexpr std::uint64_t lowest_field = 1023 - 152;  // exponent field of 2^-152
  constexpr std::uint64_t field_count = 152 + 130;
  const std::uint64_t field = lowest_field + generator.bits() % field_count;
  const std::uint64_t pattern =
      (generator.bits() & 0x800F'FFFF'FFFF'FFFF) | (field << 52);  // keep sign and significand
  return format("%.*g", 17, std::bit_cast<double>(pattern));
}

// The midpoint between a binary32 value and its upper neighbour (exact in double), written with
// 8 to 110 significant digits: with many digits it is the exact tie, with fewer a text just to
// one side of it.
std::string near_midpoint(Generator& generator) {
  for (;;) {
    const auto pattern = static_cast<std::uint32_t>(generator.bits()) & 0xFFFF'FFFE;
    if (((pattern >> 23) & 0xFF) >= 0xFE) continue;  // the upper neighbour must be finite
    const double low = std::bit_cast<float>(pattern);
    const double high = std::bit_cast<float>(pattern + 1);
    return format("%.*e", 7 + generator.below(103), low / 2 + high / 2);
  }
}

// A decimal text of 1 to 40 digits with the point anywhere and an exponent from -60 to 50, in
// the varied spellings the reader takes.
std::string random_decimal(Generator& generator) {
  std::string text;
  if (generator.below(4) == 0) text += generator.below(2) == 0 ? "-" : "+";
  const int digits = 1 + generator.below(40);
  const int point = generator.below(digits + 1);
  for (int i = 0; i < digits; ++i) {
    if (i == point) text += '.';
    text += static_cast<char>('0' + generator.below(10));
  }
  if (point == digits && generator.below(2) == 0) text += '.';
  const int exponent = generator.below(111) - 60;
  text += generator.below(2) == 0 ? "e" : "E";
  if (exponent >= 0 && generator.below(2) == 0) text += '+';
  text += std::to_string(exponent);
  return text;
}

std::string random_text(Generator& generator, std::uint64_t index) {
  switch (index % 4) {
    case 0:
      return random_binary32(generator);
    case 1:
      return random_binary64(generator);
    case 2:
      return near_midpoint(generator);
    default:
      return random_decimal(generator);
  }
}

// What the programs do with the text: its longest leading number, to the nearest double, then
// to single.
bool reads_as_zero(const std::string& text) {
  return static_cast<float>(std::strtod(text.c_str(), nullptr)) == 0.0F;
}

// Mostly one number a line; now and then blanks, a tab or an empty line between them.
std::string_view separator(Generator& generator) {
  switch (generator.below(16)) {
    case 0:
      return " ";
    case 1:
      return "\t ";
    case 2:
      return "\n\n";
    default:
      return "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
  const unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20261223;
  Generator generator{std::mt19937_64(seed)};

  std::string block;
  auto put = [&block](std::string_view text, std::string_view after) {
    block.append(text).append(after);
    if (block.size() > (1 << 20)) {
      std::fwrite(block.data(), 1, block.size(), stdout);
      block.clear();
    }
  };
  for (const std::string_view text : edge_texts) {
    if (reads_as_zero(std::string(text))) {
      std::fprintf(stderr, "make_cross_inputs: edge text reads as zero: %s\n",
                   std::string(text).c_str());
      return 1;
    }
    put(text, "\n");
  }
  for (unsigned long long i = 0; i < count;) {
    const std::string text = random_text(generator, i);
    if (reads_as_zero(text)) continue;
    put(text, separator(generator));
    ++i;
  }
  put("0", "\n");
  std::fwrite(block.data(), 1, block.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
