#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace progtest {

// The bytes as a C string literal would spell them, for test names and failure messages.
std::string escaped(std::string_view bytes);

// Equality of long byte strings, reported as the first difference with some context, where
// printing both strings whole would drown the message.
testing::AssertionResult same_bytes(std::string_view expected, std::string_view actual);

}  // namespace progtest
