// The finished output of a run, sent to standard output the way the programs send theirs: through
// the same output buffer, in blocks of the same size, with the same pipe size asked for. Into a
// pipe it is what the programs' own time there is measured against: the copy alone, without the
// conversion.
//
//   plain_writer FILE
#include <cstdio>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "conversion/io/byte_streams.hpp"
#include "conversion/io/platform_io.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plain_writer FILE\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "plain_writer: cannot open %s\n", argv[1]);
    return 2;
  }
  const auto out =
      std::make_unique<conv::OutputBuffer>(conv::platform_system_calls(), conv::standard_output);
  std::vector<char> piece(conv::stream_buffer_size);
  while (file.read(piece.data(), static_cast<std::streamsize>(piece.size())) || file.gcount() > 0) {
    out->write(std::string_view(piece.data(), static_cast<std::size_t>(file.gcount())));
  }
  return out->finish() == 0 ? 0 : 1;
}
