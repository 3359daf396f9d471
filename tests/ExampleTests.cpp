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

// Runs the tonerwise binary with --replay on the recordings in the examples folder and compares
// its standard output with stored text, also requiring exit status 0 and nothing on standard
// error. One suite takes its cases from the folder's listing, so a new .json file becomes a test
// without a code change. The other replays a fixed table of recordings under chosen locale
// variables.
fs::path examples() {
    return fs::path(testing::sourceDirectory()) / "examples";
}

// Called while googletest registers the tests, before any of them runs.
std::vector<std::string> exampleNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(examples()))
        if (entry.path().extension() == ".json")
            names.push_back(entry.path().stem().string());
    // Directory iteration has no specified order, so sorting keeps the test order stable.
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode keeps line endings as stored. A file that can't be opened yields an empty string,
// not an error.
std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Example : public ::testing::TestWithParam<std::string> {};

TEST_P(Example, ReplaysToTheTextBesideIt) {
    auto recording = examples() / (GetParam() + ".json");
    auto expected = examples() / (GetParam() + ".txt");
    // Stops here because contents() would turn a missing file into an empty expectation.
    ASSERT_TRUE(fs::exists(expected)) << expected << " is missing";
    auto result = testing::runProgram(testing::tonerwiseBinary(),
                                      {.arguments = {"--replay", recording.string()}});
    EXPECT_TRUE(result.exited(0)) << testing::describe(result);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, contents(expected));
}

// Under the C locale, or in a language without a catalogue, the English
// comes out byte for byte; in a language with one, the text beside the
// recording as NAME.LANG.txt.
TEST(ExampleLanguages, ReplayInTheLanguageTheEnvironmentNames) {
    // example is a stem but expected a whole file name: "paused-queue" with "paused-queue.pl.txt"
    // replays paused-queue.json.
    struct Case {
        std::string example;
        harness::Environment environment;
        std::string expected;
    };
    const std::vector<std::string> locale{"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    // Lists all four variables as unset so the caller's own locale can't decide the language.
    // LANGUAGE can then be in both lists, so the cases rely on set winning over unset.
    auto only = [&](std::vector<std::pair<std::string, std::string>> set) {
        return harness::Environment{.set = std::move(set), .unset = locale};
    };
    const std::vector<Case> cases{
        {"paper-jam", only({{"LANGUAGE", "de"}}), "paper-jam.de.txt"},
        {"paper-jam", only({{"LANG", "fr_FR.UTF-8"}}), "paper-jam.fr.txt"},
        {"paused-queue", only({{"LC_ALL", "C.UTF-8"}, {"LANGUAGE", "de"}}), "paused-queue.de.txt"},
        {"paused-queue", only({{"LC_MESSAGES", "pl_PL.UTF-8"}}), "paused-queue.pl.txt"},
        {"low-ink-brother", only({{"LANGUAGE", "es"}}), "low-ink-brother.es.txt"},
        {"low-ink-brother", only({{"LANGUAGE", "pt:en"}}), "low-ink-brother.pt.txt"},
        // LC_ALL=C means English whatever LANGUAGE says.
        {"paper-jam", only({{"LC_ALL", "C"}, {"LANGUAGE", "de"}}), "paper-jam.txt"},
        {"paused-queue", only({}), "paused-queue.txt"},
        {"low-ink-brother", only({{"LANGUAGE", "en"}}), "low-ink-brother.txt"},
        // A language not shipped.
        {"low-ink-brother", only({{"LANGUAGE", "sv"}}), "low-ink-brother.txt"},
    };
    for (const auto& c : cases) {
        auto result = testing::runProgram(
            testing::tonerwiseBinary(),
            {.arguments = {"--replay", (examples() / (c.example + ".json")).string()},
             .environment = c.environment});
        // The cases share one test, so each message carries the expected file's name.
        EXPECT_TRUE(result.exited(0)) << c.expected << ": " << testing::describe(result);
        EXPECT_EQ(result.err, "") << c.expected;
        EXPECT_EQ(result.out, contents(examples() / c.expected)) << c.expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, Example, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) {
                             auto name = info.param;
                             // Test names can't contain hyphens: paper-jam is shown as paper_jam,
                             // while GetParam() keeps the real stem. Stems differing only in - and
                             // _ would clash.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace tonerwise
