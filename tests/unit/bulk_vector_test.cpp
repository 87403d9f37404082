// Every vector kind's stages against the baseline kind's, their twins: the same text ends over
// the same bytes, the same count and values from the same texts (every lane text's shape, at every
// lane, with the cuts a declined text or a zero makes), the same answers from the same values (the
// one products' margin lanes), and the same bytes for the same answers (every magnitude band, the
// ties and carries of the sixth decimal, the fallback's answers). Each vector kind the processor
// cannot run is skipped, and says so.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "conversion/bulk/bulk_path.hpp"
#include "conversion/bulk/kinds.hpp"
#include "conversion/bulk/text_ends.hpp"
#include "conversion/x87/one_product_in_binary64.hpp"
#include "tesk/mils_to_millimetres.hpp"
#include "tests/support.hpp"
#include "varu/millimetres_to_mils.hpp"

namespace {

using conv::BulkKind;
using namespace std::string_literals;

class BulkVectorStages : public testing::TestWithParam<BulkKind> {
 protected:
  void SetUp() override {
    if (!conv::can_run(GetParam())) {
      GTEST_SKIP() << conv::bulk_kind_name(GetParam()) << " does not run here";
    }
  }
};

// The text ends of both stages over the same bytes: texts of one to nine bytes, so that a block
// of 64 holds anything from six to 32 ends; runs of separators of every kind of byte up to 0x20;
// every place for the end of the buffered bytes (a text cut there has no end), which also moves
// the ends across the blocks' edges; and a batch full before the bytes run out.
TEST_P(BulkVectorStages, TextEndsAsTheBaselineFindsThem) {
  std::mt19937 random(1);
  for (int round = 0; round < 3000; ++round) {
    std::string data;
    const unsigned longest = 1 + random() % 9;
    while (data.size() < 1200) {
      const unsigned separators = round % 3 == 0 ? 1 + random() % 3 : 1;
      for (unsigned i = 0; i < separators; ++i) data += static_cast<char>(random() % 0x21);
      const unsigned length = 1 + random() % longest;
      for (unsigned i = 0; i < length; ++i) data += static_cast<char>(0x21 + random() % 0xDF);
    }
    std::string buffer = data + std::string(conv::InputBuffer::readable_past, 'x');
    const std::size_t size = random() % data.size();
    const char* const begin = buffer.data() + random() % 3;
    conv::TextEnds expected;
    conv::TextEnds ends;
    conv::bulk_stages(BulkKind::baseline).find_text_ends(begin, begin + size, expected);
    conv::bulk_stages(GetParam()).find_text_ends(begin, begin + size, ends);
    ASSERT_EQ(ends.count, expected.count) << "round " << round;
    for (std::size_t i = 0; i < ends.count; ++i) {
      ASSERT_EQ(ends.offsets[i], expected.offsets[i]) << "end " << i << " of round " << round;
    }
  }
}

// Both stages over the same batch: the texts in `data` (all complete: a separator follows), from
// the start of the input, and after the line end that the batch before leaves at the start.
void expect_same_texts(const std::string& texts, BulkKind kind) {
  for (const std::string& data : {texts, "\n" + texts}) {
    std::string buffer = data + std::string(conv::InputBuffer::readable_past, '\0');
    conv::TextEnds ends;
    conv::find_text_ends(buffer.data(), buffer.data() + data.size(), ends);
    conv::BatchValues expected{};
    conv::BatchValues values{};
    const std::size_t expected_count =
        conv::read_texts(buffer.data(), ends, expected, conv::bulk_stages(BulkKind::baseline));
    const std::size_t count =
        conv::read_texts(buffer.data(), ends, values, conv::bulk_stages(kind));
    ASSERT_EQ(count, expected_count) << data;
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(support::bits(values[i]), support::bits(expected[i])) << "text " << i << " of\n"
                                                                      << data;
    }
  }
}

// Every shape of at most eight bytes: a sign or none, one to eight digits, the point at every
// place or none; the digits all nines, all zeros but the last, and mixed.
std::vector<std::string> lane_text_shapes() {
  std::vector<std::string> shapes;
  for (const std::string sign : {"", "-", "+"}) {
    for (std::size_t digits = 1; digits <= 8; ++digits) {
      for (std::size_t point = 0; point <= digits + 1; ++point) {
        for (const std::string fill : {"99999999", "00000001", "12345678", "80604020"}) {
          std::string text = fill.substr(8 - digits);
          if (point <= digits) text = text.substr(0, point) + "." + text.substr(point);
          shapes.push_back(sign + text);
        }
      }
    }
  }
  return shapes;
}

TEST_P(BulkVectorStages, LaneTextsOfEveryShapeAtEveryLane) {
  for (const std::string& shape : lane_text_shapes()) {
    // Every lane of the first group, of the groups after it and of the last few, in groups of
    // four and of eight.
    for (std::size_t place = 1; place < 27; ++place) {
      std::string data = "5\n";
      for (std::size_t i = 1; i < place; ++i) data += "1.5\n";
      data += shape + "\n";
      for (std::size_t i = place + 1; i < 29; ++i) data += "-2\n";
      expect_same_texts(data, GetParam());
    }
  }
}

// Batches of every count up to two groups of eight and one more, whose last text, or the one
// before a last lane text, is a lane text, a zero or one the lane texts decline: the last group
// cut at every lane, in batches too short for the white space check over their bytes (the ones of
// "7") and long enough.
TEST_P(BulkVectorStages, LaneTextsInBatchesOfEveryCount) {
  for (const std::string filler : {"7", "-123.4567"}) {
    for (std::size_t count = 1; count <= 17; ++count) {
      for (const std::string cut : {"2.5", "0", "-0.0", "1e5", "123456789"}) {
        for (const std::string after : {"", "3\n"}) {
          std::string data;
          for (std::size_t i = 1; i < count; ++i) data += filler + "\n";
          expect_same_texts(data + cut + "\n" + after, GetParam());
        }
      }
    }
  }
}

// The wide lanes' texts, up to 16 bytes and just past: a sign or none, one to 16 digits with the
// point at the ends, in the middle or nowhere; exponents of one, two and three digits, signed or
// not, either case, up to the exact powers' ends and past them; exponents without digits; n at
// 2^52 (the wide lanes' bound) and past 2^53; leading zeros, and zeros.
std::vector<std::string> wide_text_shapes() {
  std::vector<std::string> shapes;
  const std::string all_digits = "9876543210123456";
  for (const std::string sign : {"", "-", "+"}) {
    for (std::size_t digits = 1; digits <= 16; ++digits) {
      for (const std::size_t point : {std::size_t{0}, std::size_t{1}, digits / 2, digits}) {
        std::string text = all_digits.substr(0, point);
        text += '.';
        text += all_digits.substr(point, digits - point);
        for (const std::string& body : {text, all_digits.substr(0, digits)}) {
          std::string t = sign;
          t += body;
          if (t.size() <= 17) shapes.push_back(t);
        }
      }
    }
  }
  for (const char* text : {"2.379654e+02",
                           "8.3675e-05",
                           "1E5",
                           "1e05",
                           "1e+5",
                           "1e-5",
                           "-2.5E-07",
                           "9.99999999e+22",
                           "1e22",
                           "1e23",
                           "1e-22",
                           "1.5e-21",
                           "15e-23",
                           "1e+300",
                           "1e100",
                           "3e+038",
                           "1.e5",
                           ".5e-3",
                           "-.5E+1",
                           "1e",
                           "1e+",
                           "1e-",
                           "e5",
                           ".e5",
                           "1e5e5",
                           "1e5.",
                           "1e2.",
                           "1e1.5",
                           "1.5.5",
                           "1e+-5",
                           "-0e5",
                           "0e0",
                           "-0.00000000000000",
                           "4503599627370495",
                           "4503599627370496",
                           "4503599627.370497",
                           "9007199254740993",
                           "0000000000000001",
                           "00000000000000.1",
                           "-1234.5678",
                           "4182.907123",
                           "4182.90723",
                           "+4182.907",
                           "1234567890123456",
                           "12345678901234567"}) {
    shapes.push_back(text);
  }
  return shapes;
}

// Every wide shape at every lane of a batch in wide and paired groups (after the first text the
// lane texts decline), among texts of 9 to 16 bytes with exponents and among texts without one (so
// that a group of either kind is met), after a line feed, a CR LF, a blank and runs of white space
// that fill a paired lane's first half or come close to it.
TEST_P(BulkVectorStages, WideTextsOfEveryShapeAtEveryLane) {
  struct Neighbours {
    const char* before[2];  // by turns
    const char* after;
  };
  for (const Neighbours& neighbours : {Neighbours{{"4182.907123", "-1.5e-07"}, "2.379654e+02"},
                                       Neighbours{{"4182.907123", "-1234.5678"}, "4182.90723"}}) {
    for (const std::string& shape : wide_text_shapes()) {
      for (const std::string end : {"\n", "\r\n", " ", "\n\t\v\f     ", "\n        "}) {
        for (std::size_t place = 0; place < 24; ++place) {
          // Appended piece by piece: g++ 12 takes a literal + a string for an overlapping copy.
          // The second text, of nine bytes or more, ends the lane texts.
          std::string data = "5";
          data += end;
          data += "4182.907123";
          data += end;
          for (std::size_t i = 0; i < place; ++i) data += neighbours.before[i % 2];
          data += end;
          data += shape;
          data += end;
          for (std::size_t i = place + 1; i < 26; ++i) {
            data += neighbours.after;
            data += end;
          }
          expect_same_texts(data, GetParam());
        }
      }
    }
  }
}

// Texts the vector stage declines or that end the batch, mixed with lane texts and wide texts at
// random:
// longer texts, exponents, two points, lone signs and points, junk, zeros, other white space
// (a text after more than one separator byte), control bytes between texts; batches of every
// length.
TEST_P(BulkVectorStages, LaneTextsCutWhereTheBaselineWouldGoOn) {
  std::vector<std::string> shapes = lane_text_shapes();
  const std::vector<std::string> wide = wide_text_shapes();
  const std::vector<std::string> others = {
      "123456789", "1234567.8", "-1234567.", "1e5",  "1.5E-3", "1.2.3",
      "-",         "+",         ".",         "-.",   "--5",    "5-",
      "0x10",      "1\x80",     "0",         "-0",   "0.",     "+0.000",
      "0000000",   "inf",       "nan",       "12,5", "\x01",   "9999999999999999999"};
  // Control bytes end texts as white space does, but the reader takes them into the next text;
  // the ones next to white space (0x08 and 0x0E around 0x09 to 0x0D, 0x1F below the blank) among
  // them, and one after white space that fills the first half of a paired lane. Every other batch
  // has white space only (the first ten), so that both kinds of batch are common.
  const std::vector<std::string> separators = {
      "\n",   "\n",   "\n",   "\n",     " ",    "\t",   "\r\n", "  ",  "\x0B",
      "\x0C", "\x16", "\x01", "\n\x1F", "\x08", "\x0E", "\x1F", "\0"s, "\n         \x0E"};
  std::mt19937 random(16);
  for (int batch = 0; batch < 30000; ++batch) {
    std::string data;
    const std::size_t texts = 1 + random() % (conv::bulk_batch_size + 8);
    for (std::size_t i = 0; i < texts; ++i) {
      // A lane text, a wide one or another, in runs: so that batches have runs of each.
      const unsigned pick = random() % 24;
      data += pick == 0                    ? others[random() % others.size()]
              : pick < 8 && batch % 3 != 0 ? wide[random() % wide.size()]
                                           : shapes[random() % shapes.size()];
      data += separators[random() % (batch % 2 == 0 ? 10 : separators.size())];
    }
    expect_same_texts(data, GetParam());
  }
}

// `check(batch, count)` for `all` cut into batches, and for each batch also for its first half,
// its first value alone and all but its last three (groups of eight, then one of four and one
// more), so that every count up to a batch is met.
template <class Check>
void for_each_batch(const std::vector<float>& all, Check check) {
  for (std::size_t start = 0; start < all.size(); start += conv::bulk_batch_size) {
    conv::BatchValues batch{};
    const std::size_t count = std::min(all.size() - start, conv::bulk_batch_size);
    std::copy(all.begin() + static_cast<std::ptrdiff_t>(start),
              all.begin() + static_cast<std::ptrdiff_t>(start + count), batch.begin());
    for (const std::size_t first :
         {count, count / 2 + 1, std::size_t{1}, std::max(count, std::size_t{4}) - 3}) {
      check(batch, first);
    }
  }
}

// Both stages' lines for the same answers.
void expect_same_lines(const std::vector<float>& all, const conv::PromptAndLead& texts,
                       BulkKind kind) {
  for_each_batch(all, [&](const conv::BatchValues& answers, std::size_t lines) {
    std::vector<char> expected(conv::bulk_batch_size * conv::PromptAndLead::line_room);
    std::vector<char> written(expected.size());
    char* const expected_end = conv::bulk_stages(BulkKind::baseline)
                                   .put_answer_lines(answers.data(), lines, texts, expected.data());
    char* const end =
        conv::bulk_stages(kind).put_answer_lines(answers.data(), lines, texts, written.data());
    ASSERT_EQ(std::string(written.data(), end), std::string(expected.data(), expected_end))
        << "first answer " << support::hex_bits(answers[0]);
  });
}

// The values at the ends of every range: zeros, the smallest subnormal and normal, the largest
// finite, the infinities and NaN, with both signs.
std::vector<float> end_values() {
  std::vector<float> values;
  for (const float value :
       {0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::min(),
        std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN()}) {
    values.push_back(value);
    values.push_back(-value);
  }
  return values;
}

TEST_P(BulkVectorStages, AnswerLinesOfEveryMagnitude) {
  std::vector<float> answers = end_values();
  for (const float near_integers : {0x1p23f, std::nextafter(0x1p23f, 0.0f)}) {
    answers.push_back(near_integers);
    answers.push_back(-near_integers);
  }
  // Where a digit count changes, and where the sixth decimal carries into the integer part.
  for (float power = 1.0f; power <= 1e7f; power *= 10.0f) {
    for (const float around : {power, std::nextafter(power, 0.0f), std::nextafter(power, 1e30f),
                               power - 0.0000005f, power - 0.000001f}) {
      answers.push_back(around);
      answers.push_back(-around);
    }
  }
  // Exact ties of the sixth decimal: odd multiples of 2^-7 end in a 5 at the seventh.
  std::mt19937 random(23);
  for (int i = 0; i < 20000; ++i) {
    const auto odd = static_cast<float>(2 * (random() % (1u << 22)) + 1);
    answers.push_back(std::ldexp(odd, -7));
    answers.push_back(-std::ldexp(odd, -7));
  }
  // Half a millionth and a little less or more, where a negative answer loses its minus.
  for (const float small : {0.0000005f, 0.00000049f, 0.00000051f, 0.000001f, 0.0000015f}) {
    answers.push_back(small);
    answers.push_back(-small);
  }
  // Every binade with random fractions, both signs.
  for (std::uint32_t field = 0; field < 256; ++field) {
    for (int i = 0; i < 200; ++i) {
      const std::uint32_t fraction = random() & 0x7FFFFF;
      answers.push_back(support::from_bits(field << 23 | fraction));
      answers.push_back(support::from_bits(0x80000000u | field << 23 | fraction));
    }
  }
  std::shuffle(answers.begin(), answers.end(), random);
  // The programs' prompt, the shortest and the longest move the answer texts about in their lines.
  static constexpr conv::PromptAndLead prompts[] = {"[CONV TESK] Mils->Milimeter, 0=exit:", ">",
                                                    "0123456789012345678901234567890123456789-+"};
  for (const conv::PromptAndLead& texts : prompts) expect_same_lines(answers, texts, GetParam());
}

// One answer of the fallback's (far above 2^23) among plain ones, at every place of a batch.
TEST_P(BulkVectorStages, AnswerLinesWithOneFallbackAnswerAnywhere) {
  std::vector<float> answers;
  for (std::size_t place = 0; place < conv::bulk_batch_size; ++place) {
    for (std::size_t i = 0; i < conv::bulk_batch_size; ++i) {
      answers.push_back(i == place ? 1e30f : 1.5f + static_cast<float>(i));
    }
  }
  expect_same_lines(answers, "[CONV TESK] Mils->Milimeter, 0=exit:", GetParam());
}

// Both stages' answers for the same values.
template <class Convert>
void expect_same_answers(const std::vector<float>& all, Convert convert, BulkKind kind) {
  for_each_batch(all, [&](const conv::BatchValues& values, std::size_t converted) {
    conv::BatchValues expected{};
    conv::BatchValues answers{};
    conv::convert_values(values, converted, expected, convert,
                         conv::bulk_stages(BulkKind::baseline));
    conv::convert_values(values, converted, answers, convert, conv::bulk_stages(kind));
    for (std::size_t i = 0; i < converted; ++i) {
      ASSERT_EQ(support::bits(answers[i]), support::bits(expected[i]))
          << support::hex_bits(values[i]);
    }
  });
}

// Inputs whose product by millimetres to mils lies within the margin of a binary32 rounding
// boundary, so that the one product declines them: one in 40000 of all such finite positive inputs,
// in order (a sweep of every binary32 finds 3355500 of them). Mils to millimetres has none within
// the range the one product takes: it declines only outside it.
constexpr std::uint32_t varu_margin_inputs[] = {
    0x003405a3, 0x014e05b6, 0x02cbf5de, 0x0449e606, 0x05c7d62e, 0x0745c656, 0x08c3b67e, 0x0a41a6a6,
    0x0bbf96ce, 0x0d3d86f6, 0x0ebb771e, 0x10396746, 0x11b7576e, 0x13354796, 0x14b337be, 0x163127e6,
    0x17af180e, 0x192d0836, 0x1aaaf85e, 0x1c28e886, 0x1da6d8ae, 0x1f24c8d6, 0x20a2b8fe, 0x2220a926,
    0x239e994e, 0x251c8976, 0x269a799e, 0x281869c6, 0x299659ee, 0x2b144a16, 0x2c923a3e, 0x2e102a66,
    0x2f8e1a8e, 0x310c0ab6, 0x3289fade, 0x3407eb06, 0x3585db2e, 0x3703cb56, 0x3881bb7e, 0x39ff574c,
    0x3b7b379c, 0x3cf717ec, 0x3e72f83c, 0x3feed88c, 0x416ab8dc, 0x42e6992c, 0x4462797c, 0x45de59cc,
    0x475a3a1c, 0x48d61a6c, 0x4a51fabc, 0x4bcef7ce, 0x4d4ce7f6, 0x4ecad81e, 0x5048c846, 0x51c6b86e,
    0x5344a896, 0x54c298be, 0x564088e6, 0x57be790e, 0x593c6936, 0x5aba595e, 0x5c384986, 0x5db639ae,
    0x5f3429d6, 0x60b219fe, 0x62300a26, 0x63adfa4e, 0x652bea76, 0x66a9da9e, 0x6827cac6, 0x69a5baee,
    0x6b23ab16, 0x6ca19b3e, 0x6e1f8b66, 0x6f9d7b8e, 0x711b6bb6, 0x72995bde, 0x74174c06, 0x75953c2e,
    0x77132c56, 0x78911c7e, 0x7a0f0ca6, 0x7b8cfcce};

// Inputs of millimetres to mils whose product in binary64, rounded to binary32, is not the
// answer: the margin test must decline them. One in 40000 of all such finite positive inputs, in
// order (a sweep of every binary32 finds 1677750, about half of those within the margin).
constexpr std::uint32_t varu_misrounded_inputs[] = {
    0x003406a1, 0x02cbf7da, 0x05c7d82a, 0x08c3b87a, 0x0bbf98ca, 0x0ebb791a, 0x11b7596a,
    0x14b339ba, 0x17af1a0a, 0x1aaafa5a, 0x1da6daaa, 0x20a2bafa, 0x239e9b4a, 0x269a7b9a,
    0x29965bea, 0x2c923c3a, 0x2f8e1c8a, 0x3289fcda, 0x3585dd2a, 0x3881bd7a, 0x3b7b3b94,
    0x3e72fc34, 0x416abcd4, 0x44627d74, 0x475a3e14, 0x4a51feb4, 0x4d4ce9f2, 0x5048ca42,
    0x5344aa92, 0x56408ae2, 0x593c6b32, 0x5c384b82, 0x5f342bd2, 0x62300c22, 0x652bec72,
    0x6827ccc2, 0x6b23ad12, 0x6e1f8d62, 0x711b6db2, 0x74174e02, 0x77132e52, 0x7a0f0ea2};

// Values of every binade and both signs, the ends of the range the one product takes (zeros,
// subnormals, answers near 2^-126 and 2^128, infinities, NaN), and `margin_inputs`: all of these
// must come out of the conversion's own way whatever lane they take.
template <class Convert>
void check_one_products(Convert convert, const std::vector<std::uint32_t>& margin_inputs,
                        BulkKind kind) {
  std::mt19937 random(3);
  std::vector<float> values = end_values();
  for (std::uint32_t field = 0; field < 256; ++field) {
    for (int i = 0; i < 300; ++i) {
      const std::uint32_t pattern = (random() & 0x80000000u) | field << 23 | (random() & 0x7FFFFF);
      values.push_back(support::from_bits(pattern));
    }
  }
  for (const std::uint32_t pattern : margin_inputs) {
    ASSERT_FALSE(conv::x87::one_product_in_binary64(support::from_bits(pattern),
                                                    *Convert::one_product_factor));
    // Copies enough for every lane of a group of eight, and with both signs.
    for (int copy = 0; copy < 8; ++copy) {
      values.push_back(support::from_bits(pattern));
      values.push_back(-support::from_bits(pattern));
    }
  }
  std::shuffle(values.begin(), values.end(), random);
  expect_same_answers(values, convert, kind);
}

TEST_P(BulkVectorStages, OneProductsWithTheirMarginLanes) {
  check_one_products(tesk::MilsToMillimetres{}, {}, GetParam());
  check_one_products(varu::MillimetresToMils{},
                     {std::begin(varu_margin_inputs), std::end(varu_margin_inputs)}, GetParam());
  check_one_products(varu::MillimetresToMils{},
                     {std::begin(varu_misrounded_inputs), std::end(varu_misrounded_inputs)},
                     GetParam());
}

INSTANTIATE_TEST_SUITE_P(Kinds, BulkVectorStages, testing::ValuesIn(conv::vector_bulk_kinds),
                         [](const testing::TestParamInfo<BulkKind>& info) {
                           return std::string(conv::bulk_kind_name(info.param));
                         });

}  // namespace
