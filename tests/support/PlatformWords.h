// This program runs on Linux: a text it shows or sends that names another
// platform tells the reader something false about their own computer.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace tonerwise::testing {

// The words in `text` that name another platform, in the order they stand.
// Whole words only: "Machine" names nothing.
std::vector<std::string> otherPlatformWords(std::string_view text);

// Fails with the words found and the text, so that the message shows which one.
::testing::AssertionResult namesNoOtherPlatform(std::string_view text);

} // namespace tonerwise::testing
