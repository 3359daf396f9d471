// Every recording in examples/ replays to exactly the text written beside it.
#include "tests/support/RunProgram.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;

fs::path examples() {
    return fs::path(testing::sourceDirectory()) / "examples";
}

std::vector<std::string> exampleNames() {
    std::vector<std::string> names;
    // The iterator throws if the folder is missing. This runs while the test list is being built,
    // before any example is replayed.
    for (const auto& entry : fs::directory_iterator(examples()))
        if (entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    // Directory order is unspecified; sorting keeps the order of the tests the same between runs.
    std::sort(names.begin(), names.end());
    return names;
}

std::string contents(const fs::path& path) {
    // Binary mode keeps the bytes as they are on disk, so the comparison with the program's output
    // is exact.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, ReplaysToTheTextBesideIt) {
    auto recording = examples() / (GetParam() + ".json");
    auto expected = examples() / (GetParam() + ".txt");
    // A file that can't be opened reads as an empty string in contents(), so a missing text is
    // stopped here under its own message.
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
    auto result = testing::runProgram(testing::tonerwiseBinary(),
                                      {.arguments = {"--replay", recording.string()}});
    EXPECT_TRUE(result.exited(0)) << testing::describe(result);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, contents(expected));
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) {
                             auto name = info.param;
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, and they must be unique: "a-b" and "a_b" would clash.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace tonerwise
