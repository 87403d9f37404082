// A slow, plain reading of one number, for checking the number reader: the syntax rules applied
// to a whole string at once, and the value left to the C library's strtod.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/reading/number_reader.hpp"

namespace fuzz {

struct ReferenceRead {
  conv::ReadOutcome outcome;
  std::uint32_t value_bits;  // number: the binary32 read
  std::string skipped;       // not_a_number: the whole text skipped
  std::size_t end;           // where the next read starts
};

// The read that starts at `position` of `input`.
ReferenceRead reference_read(std::string_view input, std::size_t position);

}  // namespace fuzz
