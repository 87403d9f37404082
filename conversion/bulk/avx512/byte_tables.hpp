// The avx512 kind's constant tables of 64-bit lanes: a register's eight lanes as memory holds
// them, a table of 64 bytes that one byte permutation looks up (entry i at byte i, so that a
// byte's low six bits index it), and the same value in every lane.
//
// Promise: byte_table(entry) holds entry(i) & 0xFF at byte i, for i < 64; load gives the lanes in
// order, the first the lowest.
#pragma once

#include "conversion/bulk/vector/targets.hpp"

#if CONV_BULK_X86_64

#include <immintrin.h>

namespace conv::avx512 {

// Eight 64-bit lanes, as a 512-bit register loads them.
struct alignas(64) Lanes {
  long long lane[8];
};

// Bytes 8 * lane to 8 * lane + 7 of a table of 64 bytes, entry i at byte i.
template <class Entry>
constexpr long long table_lane(Entry entry, unsigned lane) {
  unsigned long long bytes = 0;
  for (unsigned i = 0; i < 8; ++i) {
    bytes |= static_cast<unsigned long long>(entry(8 * lane + i) & 0xFF) << (8 * i);
  }
  return static_cast<long long>(bytes);
}

template <class Entry>
constexpr Lanes byte_table(Entry entry) {
  return {{table_lane(entry, 0), table_lane(entry, 1), table_lane(entry, 2), table_lane(entry, 3),
           table_lane(entry, 4), table_lane(entry, 5), table_lane(entry, 6), table_lane(entry, 7)}};
}

constexpr Lanes each_lane(long long value) {
  return {{value, value, value, value, value, value, value, value}};
}

CONV_AVX512_TARGET inline __m512i load(const Lanes& lanes) {
  return _mm512_load_si512(lanes.lane);
}

}  // namespace conv::avx512

#endif
