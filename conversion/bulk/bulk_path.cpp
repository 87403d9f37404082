#include "conversion/bulk/bulk_path.hpp"

#include "conversion/reading/short_text.hpp"

namespace conv {

std::size_t read_texts(const char* begin, const TextEnds& ends, BatchValues& values,
                       const BulkStages& stages) {
  std::size_t count = 0;
  const char* from = begin;
  // The lane texts take the texts they can; from where they stop, the texts go on in the short
  // cascade.
  if (stages.read_lane_texts != nullptr && ends.count != 0) {
    count = stages.read_lane_texts(begin, ends.offsets.data(), ends.count, values.data());
    if (count != 0) {
      if (values[count - 1] == 0.0f) return count;
      from = begin + ends.offsets[count - 1];
    }
  }
  while (count < ends.count) {
    const char* const end = begin + ends.offsets[count];
    const std::optional<float> value = short_text_value(from, end);
    if (!value) break;
    values[count++] = *value;
    if (*value == 0.0f) break;
    from = end;
  }
  return count;
}

}  // namespace conv
