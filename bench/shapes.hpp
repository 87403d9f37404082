// The shapes of numbers that real files have, for the bulk benchmark's table (make_shapes.cpp,
// bench/bulk.sh --shapes) and the text stage's figures a shape (micro_benchmarks.cpp). None of
// them reads as zero, so that no run ends early; the same shape, count and seed give the same
// bytes on every platform.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <random>
#include <string>

namespace bench_shapes {

using Random = std::mt19937_64;

// The seed of make_shapes unless it is given one.
inline constexpr unsigned long long default_seed = 20261224;

// A value in [1, 10000), from 53 random bits, as computed lengths in such files are.
inline double length(Random& random) {
  return 1.0 + static_cast<double>(random() >> 11) * 0x1p-53 * 9999.0;
}

inline std::string digits(Random& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
  return text;
}

inline std::string printed(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The parts joined by appending (which, unlike a literal + a string, g++ 12 does not take for
// an overlapping copy).
inline std::string joined(std::initializer_list<std::string> parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

inline std::string fixed_three(Random& random) {
  return joined({std::to_string(1 + random() % 9999), ".", digits(random, 3)});
}

// Each shape appends one number with what follows it (a line end, or a tab or a blank between
// the numbers of a line) for the i-th number.
struct Shape {
  const char* name;
  const char* example;
  std::string (*number)(Random&, std::uint64_t i);
};

inline const Shape shapes[] = {
    {"fixed", "4182.907",
     [](Random& r, std::uint64_t) {
       return joined({fixed_three(r), "\n"});
     }},
    {"crlf", "-1234.567\\r\\n",
     [](Random& r, std::uint64_t) {
       return joined({"-", fixed_three(r), "\r\n"});
     }},
    {"tabs", "1234<tab>56<tab>...",
     [](Random& r, std::uint64_t i) {
       return joined({std::to_string(1 + r() % 99999), i % 10 == 9 ? "\n" : "\t"});
     }},
    {"three", "12.5 3.25 100.125",
     [](Random& r, std::uint64_t i) {
       return joined({fixed_three(r), i % 3 == 2 ? "\n" : " "});
     }},
    {"plus", "+4182.907",
     [](Random& r, std::uint64_t) {
       return joined({"+", fixed_three(r), "\n"});
     }},
    {"f6", "4182.907123", [](Random& r, std::uint64_t) { return printed("%f\n", length(r)); }},
    {"g9", "4182.90723",
     [](Random& r, std::uint64_t) {
       return printed("%.9g\n", static_cast<double>(static_cast<float>(length(r))));
     }},
    {"crlf4", "-1234.5678\\r\\n",
     [](Random& r, std::uint64_t) {
       return joined({"-", std::to_string(1 + r() % 9999), ".", digits(r, 4), "\r\n"});
     }},
    {"e", "2.379654e+02",
     [](Random& r, std::uint64_t) { return printed("%e\n", length(r) / 10.0); }},
    {"e18", "2.379653891272642738e+02",
     [](Random& r, std::uint64_t) { return printed("%.18e\n", length(r) / 10.0); }},
    {"g17", "237.96538912726427",
     [](Random& r, std::uint64_t) { return printed("%.17g\n", length(r) / 10.0); }},
    {"small", "8.3675e-05",
     [](Random& r, std::uint64_t) { return printed("%g\n", length(r) * 1e-8); }},
    {"decimals22", "368.4276411870754941446648",
     [](Random& r, std::uint64_t) {
       return joined({std::to_string(1 + r() % 999), ".", digits(r, 22), "\n"});
     }},
    {"digits40", "1234.567890123456789012345678901234567890",
     [](Random& r, std::uint64_t) {
       return joined({std::to_string(1000 + r() % 9000), ".", digits(r, 36), "\n"});
     }},
    {"exponents", "1E5 2.5e-07 3e+300",
     [](Random& r, std::uint64_t) {
       // Either case, a sign or none, one to three exponent digits (zero-padded at times),
       // from 10^-38 (still not zero in binary32) to 10^300 (far beyond it).
       std::string text = std::to_string(1 + r() % 9);
       if (r() % 2 == 0) text += joined({".", digits(r, 1 + static_cast<int>(r() % 3))});
       text += r() % 2 == 0 ? "e" : "E";
       const bool negative = r() % 3 == 0;
       text += negative ? "-" : r() % 2 == 0 ? "+" : "";
       const auto exponent = static_cast<int>(negative ? r() % 38 : r() % 301);
       char part[8];
       std::snprintf(part, sizeof part, r() % 2 == 0 ? "%02d" : "%d", exponent);
       return joined({text, part, "\n"});
     }},
};

}  // namespace bench_shapes
