#include "known_answers.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace progtest {
namespace {

// The answers come from the x87 80-bit format, where each intermediate is rounded to a 64-bit
// significand, then the result once to single precision: the arithmetic both programs define.
// Inputs are read as text -> nearest double -> single.
constexpr KnownAnswer known_answer_table[] = {
    // Whole numbers, both directions.
    {"1", "0.025400", "39.370079", false},
    {"2", "0.050800", "78.740158", false},
    {"5", "0.127000", "196.850388", false},
    {"10", "0.254000", "393.700775", false},
    {"12", "0.304800", "472.440948", false},
    {"100", "2.540000", "3937.007812", false},  // varu: exactly 3937.0078125, a tie to even
    {"1000", "25.400000", "39370.078125", false},
    {"1500", "38.099998", "59055.117188", false},
    {"100000", "2540.000000", "3937007.750000", false},
    {"-2", "-0.050800", "-78.740158", false},
    {"-5", "-0.127000", "-196.850388", false},

    // Fractions, whose single-precision inputs are not the decimal values.
    {"0.5", "0.012700", "19.685040", false},
    {"-0.5", "-0.012700", "-19.685040", false},
    {"0.01", "0.000254", "0.393701", false},
    {"0.001", "0.000025", "0.039370", false},
    {"1.2", "0.030480", "47.244095", false},
    {"12.7", "0.322580", "500.000000", false},
    {"25.4", "0.645160", "1000.000000", false},  // varu: rounds to exactly 1000 in single
    {"39.37", "0.999998", "1550.000000", false},
    // varu: just below a midpoint of two singles; double intermediates land on it and give
    // 1374.015869.
    {"34.9", "0.886460", "1374.015747", false},

    // Negative answers keep their minus sign only while a written digit is not zero.
    {"-0.00001", "0.000000", "-0.000394", false},
    {"-0.0000196", "0.000000", "-0.000772", false},
    {"-0.0000197", "-0.000001", "-0.000776", false},
    {"-0.00000001", "0.000000", "0.000000", false},

    // Large answers: the exact decimal expansion of the single-precision value.
    {"1e36", "25399999256695703923648135266566144.000000",
     "39370076263696637832195480754809995264.000000", false},
    {"1e37", "254000002470477353519523551858655232.000000", "Inf", false},
    {"-1e37", "-254000002470477353519523551858655232.000000", "-Inf", false},
    {"3.4028234e38", "8643171381512127399048911597086965760.000000", "Inf", false},

    // Beyond single precision: infinite input, infinite answer, and the loop goes on.
    {"1e39", "Inf", "Inf", false},
    {"-1e39", "-Inf", "-Inf", false},
    // The midpoint of the largest single and 2^128 rounds to even, which is infinity. One below
    // it rounds to that same midpoint as a double first, so it is infinite too.
    {"340282356779733661637539395458142568448", "Inf", "Inf", false},
    {"340282356779733661637539395458142568447", "Inf", "Inf", false},
    // The double just below the midpoint: the largest single.
    {"340282356779733623858607532500980858880", "8643171381512127399048911597086965760.000000",
     "Inf", false},

    // Through double first: 16777217 + 2^-29 is a tie between two doubles, which goes to
    // 16777217, itself a tie between singles, which goes to 16777216. Read straight to single it
    // would be 16777218. One more digit at the end breaks the first tie.
    {"16777216", "426141.281250", "660520320.000000", false},
    {"16777218", "426141.343750", "660520384.000000", false},
    {"16777217.00000000186264514923095703125", "426141.281250", "660520320.000000", false},
    {"16777217.000000001862645149230957031250001", "426141.343750", "660520384.000000", false},

    // Small inputs: non-zero subnormals go on, values that round to zero end the program.
    {"1e-38", "0.000000", "0.000000", false},
    {"1e-44", "0.000000", "0.000000", false},
    {"8e-46", "0.000000", "0.000000", false},  // rounds up to the smallest subnormal, 2^-149
    {"-8e-46", "0.000000", "0.000000", false},
    {"7e-46", "0.000000", "0.000000", true},  // below 2^-150, half the smallest subnormal
    {"1e-46", "0.000000", "0.000000", true},
    // 2^-150 exactly, a tie that goes to zero; and a little above it, which as a double is still
    // 2^-150.
    {"7."
     "00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181"
     "060791015625e-46",
     "0.000000", "0.000000", true},
    {"7."
     "00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181"
     "0607910156251e-46",
     "0.000000", "0.000000", true},

    {"0", "0.000000", "0.000000", true},
    {"-0", "0.000000", "0.000000", true},
};

}  // namespace

std::span<const KnownAnswer> known_answers() {
  return known_answer_table;
}

const KnownAnswer& known_answer(std::string_view input) {
  const auto found = std::find_if(std::begin(known_answer_table), std::end(known_answer_table),
                                  [&](const KnownAnswer& known) { return known.input == input; });
  if (found == std::end(known_answer_table)) {
    throw std::logic_error("no known answer for \"" + std::string(input) + "\"");
  }
  return *found;
}

std::string_view answer_text(const KnownAnswer& known, Which which) {
  return which == Which::tesk ? known.tesk : known.varu;
}

}  // namespace progtest
