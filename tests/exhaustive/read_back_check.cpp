// Every finite binary32 value written with nine or more significant digits, as C's "%.9g",
// "%.8e" and "%.18e" write it (std::to_chars, which formats as printf does, exactly), and with
// either sign: nine significant digits single out one binary32, so each text must read back as
// the value itself. Read by the short cascade (as the bulk path and the buffered reader take
// texts), by the bytewise reader, and by each vector kind's text stage that runs here, in a batch
// of the pattern's texts after several kinds of white space.
//
// usage: read_back_check [STRIDE]  checks every STRIDE-th pattern (1, every pattern, unless given)
#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "conversion/bulk/bulk_path.hpp"
#include "conversion/bulk/kinds.hpp"
#include "conversion/bulk/text_ends.hpp"
#include "conversion/reading/number_reader.hpp"
#include "conversion/reading/short_text.hpp"
#include "tests/exhaustive/sweep.hpp"

namespace {

// A byte source over a text in memory, for the bytewise reader.
class TextSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int peek() const {
    return next_ < text_.size() ? static_cast<unsigned char>(text_[next_]) : conv::no_more_bytes;
  }
  void advance() { ++next_; }
  std::size_t position() const { return next_; }

 private:
  std::string_view text_;
  std::size_t next_ = 0;
};

struct Format {
  const char* name;
  std::chars_format format;
  int precision;
};
constexpr Format formats[] = {
    {"%.9g", std::chars_format::general, 9},
    {"%.8e", std::chars_format::scientific, 8},
    {"%.18e", std::chars_format::scientific, 18},
};

// The text of `value` in `format` at `out` (with a minus sign for a negative value), followed by
// a line end and room for the short readers' eight-byte loads; returns the text's length.
std::size_t write_text(float value, const Format& format, char (&out)[128]) {
  std::memset(out, 0, sizeof out);
  const std::to_chars_result written =
      std::to_chars(out, out + 64, static_cast<double>(value), format.format, format.precision);
  const auto length = static_cast<std::size_t>(written.ptr - out);
  out[length] = '\n';
  return length;
}

// Whether the text at `text` (of `length` bytes, a line end after it) reads as `bits` both ways.
bool reads_as(std::uint32_t bits, const char* text, std::size_t length) {
  const std::optional<conv::ShortNumber> quick = conv::read_short_text(text, text + length + 1);
  if (quick &&
      (quick->end != text + length || std::bit_cast<std::uint32_t>(quick->value) != bits)) {
    return false;
  }
  TextSource in(std::string_view(text, length + 1));
  const conv::ReadResult general = conv::read_number_bytewise(in);
  return general.outcome == conv::ReadOutcome::number && in.position() == length &&
         std::bit_cast<std::uint32_t>(general.value) == bits;
}

// The vector kinds that run here.
std::vector<conv::BulkKind> kinds_here() {
  std::vector<conv::BulkKind> kinds;
  for (const conv::BulkKind kind : conv::vector_bulk_kinds) {
    if (conv::can_run(kind)) kinds.push_back(kind);
  }
  return kinds;
}
const std::vector<conv::BulkKind> kinds = kinds_here();

// The batch: "%.9g" after a line feed, a CR LF, a blank and a tab, twice; then "%.9g" and "%.8e"
// after each of them; then "%.18e". So every kind takes them through its first group and the
// white space check, then in whole groups: with the "%.9g" texts alone first, in paired groups,
// then with "%.8e" among them in paired groups or wide ones; and the last text goes to the short
// cascade in its lane. (A batch
// whose first text the lane texts decline but a lane holds, such as "1e+10", goes to the short
// cascade whole.)
constexpr std::size_t batch_texts = 17;

// Whether each kind's text stage reads every text of the batch as `bits`; the kind that does not,
// or nothing.
std::optional<conv::BulkKind> kind_disagreeing(std::uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  char buffer[512] = {};
  char* p = buffer;
  *p++ = '\n';
  const auto put = [&p, value](const Format& format, const char* separator) {
    p = std::to_chars(p, p + 64, static_cast<double>(value), format.format, format.precision).ptr;
    for (; *separator != '\0'; ++separator) *p++ = *separator;
  };
  for (int round = 0; round < 2; ++round) {
    for (const char* separator : {"\n", "\r\n", " ", "\t"}) put(formats[0], separator);
  }
  for (const char* separator : {"\n", "\r\n", " ", "\t"}) {
    put(formats[0], separator);
    put(formats[1], separator);
  }
  put(formats[2], "\n");
  conv::TextEnds ends;
  conv::find_text_ends(buffer, p, ends);
  for (const conv::BulkKind kind : kinds) {
    conv::BatchValues values{};
    const std::size_t count = conv::read_texts(buffer, ends, values, conv::bulk_stages(kind));
    // A zero ends the loop, and so the batch, after it.
    const std::size_t expected = value == 0.0f ? 1 : batch_texts;
    if (ends.count != batch_texts || count != expected) return kind;
    for (std::size_t i = 0; i < count; ++i) {
      if (std::bit_cast<std::uint32_t>(values[i]) != bits) return kind;
    }
  }
  return std::nullopt;
}

// The texts the short cascade gave to the exact path: counted, so that a fast path that quietly
// declined everything would show.
std::atomic<std::uint64_t> declined{0};

bool reads_back(std::uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  if ((bits & 0x7FFFFFFF) >= 0x7F800000) return true;  // infinities and NaNs have no such text
  for (const Format& format : formats) {
    char text[128];
    const std::size_t length = write_text(value, format, text);
    if (!reads_as(bits, text, length)) return false;
    if (!conv::read_short_text(text, text + length + 1)) declined.fetch_add(1);
  }
  return !kind_disagreeing(bits);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t stride = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1;
  if (stride == 0) stride = 1;
  const exhaustive::SweepResult result = exhaustive::sweep_binary32(reads_back, stride);
  const std::uint64_t patterns = (exhaustive::pattern_count + stride - 1) / stride;
  if (result.disagreement != exhaustive::pattern_count) {
    const auto bits = static_cast<std::uint32_t>(result.disagreement);
    for (const Format& format : formats) {
      char text[128];
      const std::size_t length = write_text(std::bit_cast<float>(bits), format, text);
      if (!reads_as(bits, text, length)) {
        std::printf("0x%08X written as %s, \"%.*s\", does not read back as itself\n",
                    static_cast<unsigned>(bits), format.name, static_cast<int>(length), text);
      }
    }
    if (const std::optional<conv::BulkKind> kind = kind_disagreeing(bits)) {
      std::printf("0x%08X: the %s kind's text stage does not read its texts back as itself\n",
                  static_cast<unsigned>(bits), std::string(conv::bulk_kind_name(*kind)).c_str());
    }
  }
  std::printf(
      "binary32 texts read back, one pattern in %llu: %llu of %llu agree; %llu texts left "
      "to the exact path; %.1f s on %u threads\n",
      static_cast<unsigned long long>(stride), static_cast<unsigned long long>(result.agreed),
      static_cast<unsigned long long>(patterns), static_cast<unsigned long long>(declined.load()),
      result.seconds, result.threads);
  return result.agreed == patterns ? 0 : 1;
}
