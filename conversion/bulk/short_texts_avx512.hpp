// The bulk path's second stage with AVX-512, eight texts at a time: the texts that
// read_short_texts_avx2 (short_texts_avx2.hpp) takes, the common ones of at most eight bytes right
// after a single white space byte, an optional sign, digits and at most one point.
//
// Promise: the same values as short_text_value (short_text.hpp) for the texts it takes; it takes
// texts in order and stops before the first it cannot take (that one and the rest go to the
// baseline stage) and after a zero. Built only where CONV_BULK_AVX512 is set, run only where
// can_run(BulkInstructions::avx512).
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/bulk/instructions.hpp"

namespace conv {

#if CONV_BULK_AVX512
// As read_short_texts_avx2: text i, for i < count, runs from the byte after begin + ends[i - 1]
// (the byte after begin for the first) to begin + ends[i]. Its value goes to values[i]; returns
// the index after the last text taken. 8 bytes must be readable from begin + 1 and from
// begin + ends[i] + 1 for every i < count.
std::size_t read_short_texts_avx512(const char* begin, const std::uint32_t* ends, std::size_t count,
                                    float* values);
#endif

}  // namespace conv
