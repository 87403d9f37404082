// A byte source over text held in memory, for reading numbers out of a string: one byte of
// look-ahead, as the number reader takes it, and where reading has got to.
#pragma once

#include <cstddef>
#include <string_view>

#include "conversion/reading/byte_source.hpp"

namespace conv {

class StringSource {
 public:
  explicit StringSource(std::string_view text) : text_(text) {}

  int peek() const {
    return next_ < text_.size() ? static_cast<unsigned char>(text_[next_]) : no_more_bytes;
  }
  void advance() { ++next_; }

  std::size_t position() const { return next_; }
  std::string_view rest() const { return text_.substr(next_); }

 private:
  std::string_view text_;
  std::size_t next_ = 0;
};

}  // namespace conv
