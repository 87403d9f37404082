// The floating-point facts of the platform under test, printed (and recorded in the test
// report), so that a failure or a skip elsewhere on an unfamiliar platform explains itself. The
// programs' answers do not depend on any of these; only what they are built on is asserted. CTest
// labels the test "facts" (ctest -L facts): what it prints is information, not a check.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "conversion/bulk/kinds.hpp"
#include "tests/x87_reference.hpp"

namespace {

std::string compiler() {
#if defined(__clang__)
  return "clang " __clang_version__;
#elif defined(__GNUC__)
  return "g++ " __VERSION__;
#elif defined(_MSC_VER)
  return "MSVC " + std::to_string(_MSC_FULL_VER);
#else
  return "unknown";
#endif
}

#if defined(__SIZEOF_INT128__)
constexpr bool has_int128 = true;
#else
constexpr bool has_int128 = false;
#endif

// Which bulk stages run here: the vector kinds that do not are skipped by their tests.
std::string bulk_stages() {
  std::string stages = "baseline runs here";
  bool all_run = true;
  for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
    const bool runs = conv::can_run(kind);
    all_run = all_run && runs;
    stages += "; " + std::string(conv::bulk_kind_name(kind)) +
              (runs ? " runs here" : " does not run here");
  }
  return stages + (all_run ? " (all are tested)" : " (the tests of those that do not run skip)");
}

const char* byte_order() {
  if constexpr (std::endian::native == std::endian::little) return "little-endian";
  if constexpr (std::endian::native == std::endian::big) return "big-endian";
  return "mixed-endian";
}

TEST(PlatformFacts, Print) {
  std::ostringstream facts;
  facts << "compiler: " << compiler() << '\n'
        << "FLT_EVAL_METHOD: " << FLT_EVAL_METHOD << '\n'
        << "long double: " << sizeof(long double) << " bytes, "
        << std::numeric_limits<long double>::digits << "-bit significand\n"
        << "x87 reference: "
        << (hardware_x87::extended_available() ? "in use"
                                               : "not available, the tests against it skip")
        << '\n'
        << "byte order: " << byte_order() << '\n'
        << "__int128: " << (has_int128 ? "yes" : "no") << '\n'
        << "bulk stages: " << bulk_stages() << '\n';
  std::cout << facts.str();
  RecordProperty("platform_facts", facts.str());

  // The number reader and the conversions hand over IEEE 754 binary32 and binary64 values.
  EXPECT_TRUE(std::numeric_limits<float>::is_iec559);
  EXPECT_EQ(std::numeric_limits<float>::digits, 24);
  EXPECT_TRUE(std::numeric_limits<double>::is_iec559);
  EXPECT_EQ(std::numeric_limits<double>::digits, 53);
}

}  // namespace
