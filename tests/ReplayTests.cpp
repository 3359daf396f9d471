// The command line as a user or a script meets it: the real binary, run with
// arguments and files, judged by its exit status and its two output streams.
#include "tests/support/RunProgram.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace tonerwise {
namespace {

using testing::ProgramResult;
using testing::ProgramRun;
using testing::runProgram;
using testing::tonerwiseBinary;

// No display of any kind: the headless modes must not need one.
ProgramResult tonerwise(std::vector<std::string> arguments, std::string workingDirectory = {}) {
    ProgramRun run{.arguments = std::move(arguments)};
    // QT_QPA_PLATFORM goes too, because it could pick a Qt platform that needs no display and so
    // let a window start after all.
    run.environment.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    // An empty folder name leaves the run's own default in place.
    if (!workingDirectory.empty())
        run.workingDirectory = workingDirectory;
    return runProgram(tonerwiseBinary(), run);
}

// Gives each test a new temporary folder, so files of the same name in different tests never meet.
class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tonerwise-XXXXXX").string();
        // mkdtemp replaces the X's inside the buffer itself, so the pattern has to be a writable
        // string, and folder_ can be set only afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    // If the folder could not be made, folder_ is still empty and this removes nothing.
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // The stream is a temporary, so the file is flushed and closed before its path is returned and
    // a program started next sees all of it. Writing the same name again replaces the earlier
    // contents.
    std::string write(const std::string& name, const std::string& bytes) {
        auto path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path folder_;
};

// Although this network shows nothing and has a VPN active, the text expected below speaks only of
// the missing printer: without a queue there is nothing those facts could explain.
constexpr const char* noPrinters = R"({
  "discovery": {"sawNothing": {}},
  "link": {"kind": "wifi", "vpnActive": true},
  "queues": []
})";

constexpr const char* noPrintersText = "There's no printer set up yet\n"
                                       "  Nothing has been added, so there's nowhere for your "
                                       "printing to go.\n"
                                       "  [ Show me what to check ]\n";

TEST_F(ReplayTest, OnlyAnExactFirstArgumentSelectsAMode) {
    // The file exists in the folder the program runs in, so "--replay=world.json" cannot fail
    // merely because its file is missing.
    write("world.json", noPrinters);
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {},
             {"-h"},
             {"--Help"},
             {"--version=1"},
             {"--Check"},
             {"-check"},
             {"check"},
             {"--Replay", "world.json"},
             {"--replay=world.json"},
             {"--offline", "--dump"},
             {"world.json", "--replay", "world.json"},
         }) {
        // Anything else starts the window, which needs a display: with none
        // it says so in one line, naming the modes that need none.
        auto result = tonerwise(arguments, folder_);
        // Status 1 here, not the 2 of a usage error: the arguments were passed on to the window,
        // and it was the window that could not start.
        EXPECT_TRUE(result.exited(1)) << testing::describe(result);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "no display to open the window on; the headless modes need none: "
                              "--check, --dump [--offline], --replay FILE\n");
    }
}

TEST_F(ReplayTest, LoadsNeitherTheWindowToolkitNorThePrintServicesLibraries) {
    auto path = write("world.json", noPrinters);
    ProgramRun run{.arguments = {"--replay", path}};
    run.environment.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE"};
    // LD_DEBUG makes the dynamic loader report on standard error, which leaves standard output
    // exact. The fixed locale, with LANGUAGE unset, keeps the text English on any machine.
    run.environment.set = {{"LD_DEBUG", "files"}, {"LC_ALL", "C.UTF-8"}};
    auto result = runProgram(tonerwiseBinary(), run);
    EXPECT_TRUE(result.exited(0)) << testing::describe(result);
    EXPECT_EQ(result.out, noPrintersText);
    // The loader names every library it opens. English text in ASCII needs
    // nothing of ICU either.
    EXPECT_NE(result.err.find("libc.so"), std::string::npos) << result.err;
    // Not finding a name proves something only if the loader's report is there at all, which is
    // what the check for libc.so just before makes sure of.
    for (const char* library :
         {"libQt6Gui", "libQt6Quick", "libQt6Core", "tonerwise-window", "tonerwise-live", "libcups",
          "libavahi", "libmnl", "libdbus", "libicu"})
        EXPECT_EQ(result.err.find(library), std::string::npos) << library;
}

TEST_F(ReplayTest, PrintsTheDiagnosisOfARecording) {
    auto path = write("world.json", noPrinters);
    // The last case shows that whatever follows the path is ignored, even the name of another
    // mode.
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"--replay", path},
             {"--replay", "world.json"}, // relative to the current folder
             {"--replay", path, "--check", "more"},
         }) {
        auto result = tonerwise(arguments, folder_);
        EXPECT_TRUE(result.exited(0)) << testing::describe(result);
        EXPECT_EQ(result.out, noPrintersText);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(ReplayTest, AResultThatCannotBeWrittenIsAFailure) {
    // Every write to /dev/full fails for lack of space. The shell is there only to redirect the
    // output, and exec puts the program in its place, so the status read below is the program's
    // own.
    auto result =
        runProgram("/bin/sh", {.arguments = {"-c", "exec \"$0\" --replay \"$1\" >/dev/full",
                                             tonerwiseBinary(), write("world.json", noPrinters)}});
    EXPECT_TRUE(result.exited(1)) << testing::describe(result);
    EXPECT_EQ(result.err, "can't write to standard output\n");
}

TEST_F(ReplayTest, WithoutAPathIsAUsageError) {
    auto result = tonerwise({"--replay"});
    // Status 2 is for a command line that is incomplete; a file that is named but cannot be used
    // gives 1.
    EXPECT_TRUE(result.exited(2)) << testing::describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "usage: tonerwise --replay <file.json>\n");
}

TEST_F(ReplayTest, AFileThatCannotBeReadIsNamed) {
    // Covers a missing file, a folder, and a relative path. The message repeats the path just as
    // it was given, so a relative one is not expanded.
    for (const auto& path : {(folder_ / "missing.json").string(), folder_.string(),
                             std::string("missing.json"), std::string("")}) {
        auto result = tonerwise({"--replay", path}, folder_);
        EXPECT_TRUE(result.exited(1)) << testing::describe(result);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "can't read " + path + "\n");
    }
}

// This is valid JSON, so it gets past the parser and is refused for its missing key.
TEST_F(ReplayTest, AnEmptyObjectIsNotARecording) {
    auto result = tonerwise({"--replay", write("empty.json", "{}")});
    EXPECT_TRUE(result.exited(1)) << testing::describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "not a Tonerwise recording: queues: required key is missing\n");
}

std::string randomBytes(std::size_t size) {
    // The seed is fixed and the standard defines this generator's output, so each run tests the
    // same bytes and a failure can be repeated.
    std::mt19937_64 generator(20261218);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

// Places the text in the JSON unquoted and as written, so a test can use numbers that no C++
// integer could hold. The rest of the recording is valid, which leaves pendingJobs as the only
// thing to object to.
std::string withPendingJobs(const std::string& written) {
    return R"({"discovery": {"sawPrinter": {}}, "link": {"kind": "wifi", "vpnActive": false},
"queues": [{"name": "A", "displayName": "A", "isDefault": true, "state": 3, "reasons": [],
"deviceURI": "", "makeAndModel": "", "markers": [], "pendingJobs": )" +
           written + "}]}";
}

// Hostile or broken files end in one line on standard error and status 1:
// no crash, no stack overflow, no hang, nothing on standard output.
TEST_F(ReplayTest, BadInputIsOneLineOfError) {
    // Deep enough that a parser using one stack frame for each level would risk running out of
    // stack.
    constexpr std::size_t deep = 100000;
    // The shifts count in mebibytes: 52428800 bytes here and 3145728 on the next line, which must
    // stay under the program's size limit for its cases to reach the parser.
    constexpr std::size_t huge = 50 << 20; // refused for its size alone
    constexpr std::size_t big = 3 << 20;   // parsed
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The UTF-16 case gives its length of 6 because the text contains zero bytes; without it the
    // string would end after three. The two integers lie just outside what 64 bits hold: twenty
    // nines is above the unsigned maximum, and the negative one is a single step below the signed
    // minimum. The closed nesting is valid JSON, so it has to be refused for its depth or its
    // shape, not for a missing bracket.
    std::vector<Case> cases{
        {"not JSON", "Dear printer, please print."},
        {"empty file", ""},
        {"Latin-1 text", R"({"queues": [{"name": "Caf)"
                         "\xe9"
                         R"("}]})"},
        {"UTF-16", std::string("\xff\xfe{\0}\0", 6)},
        {"unclosed nesting", std::string(deep, '[')},
        {"valid deep nesting", std::string(deep, '[') + std::string(deep, ']')},
        {"deep nesting under an unknown key",
         R"({"extra": )" + std::string(deep, '[') + std::string(deep, ']') + "}"},
        {"huge garbage", randomBytes(huge)},
        {"huge string", "\"" + std::string(huge, 'a') + "\""},
        {"garbage", randomBytes(big)},
        {"unterminated string", "\"" + std::string(big, 'a')},
        {"overflowing number", withPendingJobs("1" + std::string(big, '0'))},
        {"integer beyond 64 bits", withPendingJobs("99999999999999999999")},
        {"negative beyond 64 bits", withPendingJobs("-9223372036854775809")},
        {"fraction", withPendingJobs("2.5")},
        {"empty discovery",
         R"({"discovery": {}, "link": {"kind": "wifi", "vpnActive": false}, "queues": []})"},
    };
    for (const auto& [name, bytes] : cases) {
        auto result = tonerwise({"--replay", write("bad.json", bytes)});
        EXPECT_TRUE(result.exited(1)) << name << ": " << testing::describe(result);
        EXPECT_EQ(result.out, "") << name;
        EXPECT_TRUE(result.err.starts_with("not a Tonerwise recording: "))
            << name << ": " << result.err;
        // Exactly one newline, together with the next check that it comes last, means the message
        // is a single whole line.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << name;
        EXPECT_TRUE(result.err.ends_with("\n")) << name;
        // Keeps the message from quoting its input at length, since some of these files run to
        // megabytes.
        EXPECT_LT(result.err.size(), 300u) << name;
    }
}

TEST_F(ReplayTest, ABrokenKeyIsNamedByItsPath) {
    // The path counts list entries from zero, so the first queue is queues[0].
    auto result = tonerwise({"--replay", write("bad.json", withPendingJobs("2.5"))});
    EXPECT_EQ(result.err,
              "not a Tonerwise recording: queues[0].pendingJobs: expected an integer but found a "
              "fraction\n");
    // Discovery must hold exactly one of its alternatives. Two are refused here, and none at all
    // is the "empty discovery" case of the test above.
    result = tonerwise({"--replay", write("bad.json", R"({"discovery": {"sawNothing": {},
        "sawPrinter": {}}, "link": {"kind": "wifi", "vpnActive": false}, "queues": []})")});
    EXPECT_EQ(result.err, "not a Tonerwise recording: discovery: Invalid number of keys found, "
                          "expected one.\n");
}

} // namespace
} // namespace tonerwise
