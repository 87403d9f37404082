// Inputs far beyond any buffer: many numbers, and single texts a megabyte long.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "bytes.hpp"
#include "child.hpp"
#include "expectations.hpp"
#include "known_answers.hpp"
#include "temp_dir.hpp"

namespace progtest {
namespace {

constexpr Duration large_timeout{20000};
// The exponents written in long_texts() count on exactly 1,048,576 zeros, so changing this means
// changing them too.
constexpr std::size_t megabyte = 1 << 20;

// 200,000 numbers and a zero; the answers are the known ones, repeated.
struct ManyNumbers {
  std::string input;
  Transcript expected;

  // Input and expected answers grow in the same loop, which keeps them in step. A round adds 5 + 2
  // + 3 + 6 = 16 bytes, so 50,000 rounds make 800,000 bytes before the final zero.
  explicit ManyNumbers(const Program& tested) : expected(tested) {
    constexpr std::string_view lines[] = {"1000", "2", "-5", "39.37"};
    constexpr int rounds = 50000;
    for (int round = 0; round < rounds; ++round) {
      for (const std::string_view line : lines) {
        input.append(line).append("\n");
        // known_answer throws for a text its table lacks, so a new entry in lines must be one of
        // the known inputs.
        expected.answer(answer_text(known_answer(line), tested.which));
      }
    }
    input += "0\n";
    expected.answer(answer_text(known_answer("0"), tested.which));
  }
};

// Returns the first executable match in PATH order, or an empty string when there is none.
std::string find_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  // An unset PATH is a null pointer, from which no string may be built; it is searched as an empty
  // list.
  std::istringstream directories(path == nullptr ? "" : path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    const std::string candidate = directory + "/" + std::string(name);
    if (!directory.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

class LargeInput : public testing::TestWithParam<Which> {
 protected:
  const Program& tested() const { return program(GetParam()); }
};

TEST_P(LargeInput, ManyNumbersGiveAllTheirAnswers) {
  const ManyNumbers many(tested());
  for (const Channel channel : channels) {
    SCOPED_TRACE(std::string("through ") + std::string(to_string(channel)));
    const Outcome outcome = run(tested(), many.input, channel, {}, large_timeout);
    EXPECT_TRUE(same_bytes(many.expected.output(), outcome.output));
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.status, ExitStatus::exited(0));
  }
}

// Output into a file leaves in large blocks, not a write per line: counted with strace where
// it is installed and can trace the program directly.
TEST_P(LargeInput, OutputIntoAFileLeavesInLargeWrites) {
  const std::string strace = find_on_path("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  // With an emulator in front, strace would trace the emulator's process instead of the program
  // itself. A variable set to nothing counts as unset.
  const char* emulator = std::getenv("PROGRAM_EMULATOR");
  if (emulator != nullptr && *emulator != '\0') GTEST_SKIP() << "runs under an emulator";

  const ManyNumbers many(tested());
  const TempDir dir;
  write_file(dir.path("input"), many.input);
  // A copy, because program() hands out a shared const object and the strace prefix is for this
  // run alone.
  Program traced = tested();
  // The strace words go before the program's path. With -o the trace goes to its own file, so it
  // does not mix with the program's standard error.
  traced.command.insert(traced.command.begin(),
                        {strace, "-qq", "-e", "trace=write,writev", "-o", dir.path("trace")});
  Child child(
      traced,
      {.input = Stream::file(dir.path("input")), .output = Stream::file(dir.path("output"))},
      large_timeout);
  const ExitStatus status = child.finish();
  // strace may be installed where tracing is forbidden; its complaint then names ptrace and the
  // test is skipped. Any other failure reaches the assertion below.
  if (status != ExitStatus::exited(0) && child.error().find("ptrace") != std::string::npos) {
    GTEST_SKIP() << "strace cannot trace here: " << child.error();
  }
  ASSERT_EQ(status, ExitStatus::exited(0)) << child.error();
  const std::string output = read_file(dir.path("output"));
  ASSERT_TRUE(same_bytes(many.expected.output(), output));

  std::istringstream trace(read_file(dir.path("trace")));
  std::size_t writes = 0;
  for (std::string line; std::getline(trace, line);) {
    // Only descriptor 1 counts, so messages on standard error do not add to the total.
    if (line.starts_with("write(1,") || line.starts_with("writev(1,")) ++writes;
  }
  // A line is about 50 bytes; a buffer of a kilobyte or more leaves at least this much per write.
  constexpr std::size_t least_per_write = 1024;
  // Also guards the division below against a trace with no matching line.
  ASSERT_GT(writes, 0u);
  // 200,001 lines of about 50 bytes are some 10 million bytes, so up to roughly 9,800 writes pass,
  // while one write per line would give about 50 bytes each and fail.
  EXPECT_GE(output.size() / writes, least_per_write)
      << writes << " writes for " << output.size() << " bytes";
}

struct LongText {
  std::string_view name;
  std::string input;
  // Pass holds only a view of its text, so these must be made from literals or other storage that
  // outlives the row.
  std::vector<Pass> passes;
};

// The passes name short known inputs with the same value as the long text. "1" with 1,048,576
// zeros and e-1048576 is 1; "0." with as many zeros, then 1e1048577, is 1 as well. After the tie,
// a final 1 a megabyte later decides for 16777218, and without it the value falls to 16777216, so
// no digit may be dropped unseen. A text made of zeros alone ends the program, leaving the 5 after
// it unanswered.
std::vector<LongText> long_texts() {
  const std::string zeros(megabyte, '0');
  const std::string tie = "16777217.00000000186264514923095703125";  // see the known answers
  return {
      {"digits then a negative exponent", "1" + zeros + "e-1048576\n", {number("1")}},
      {"point, digits, exponent", "0." + zeros + "1e1048577\n", {number("1")}},
      {"deciding digit at the end", tie + zeros + "1\n", {number("16777218")}},
      {"zeros after a tie", tie + zeros + "\n", {number("16777216")}},
      {"digits beyond every range", "1" + zeros + "\n", {number("1e39")}},
      {"zeros then a zero", zeros + "\n5\n", {number("0")}},
      {"zeros then a digit", zeros + "5\n", {number("5")}},
      {"letters",
       std::string(megabyte, 'x') + " 0\n",
       {skipped("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), number("0")}},
      {"white space", std::string(megabyte, ' ') + "\n\t5\n", {number("5")}},
  };
}

// A megabyte text is read quickly (within the ordinary step timeout) and exactly.
TEST_P(LargeInput, MegabyteTextsHaveTheirExactValue) {
  for (const LongText& text : long_texts()) {
    SCOPED_TRACE(std::string(text.name));
    expect_transcript(tested(), text.input, transcript_of(tested(), text.passes));
  }
}

INSTANTIATE_TEST_SUITE_P(Each, LargeInput, both_programs(), program_name);

}  // namespace
}  // namespace progtest
