// The window as the package installs it: the installed program opens the
// installed window library, and its X11 class is the one the menu entry names
// in StartupWMClass, by which a desktop matches the window to the entry.
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/XServer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string entryValue(const fs::path& entry, const std::string& key) {
    std::ifstream in(entry);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + "="))
            return line.substr(key.size() + 1);
    return {};
}

TEST(InstalledWindow, HasTheClassItsMenuEntryNames) {
    auto root = harness::makeTemporaryFolder("tonerwise-install-XXXXXX");
    auto prefix = root / "usr";
    auto install = testing::runProgram(
        "/usr/bin/cmake", {.arguments = {"--install", TONERWISE_BUILD_DIR, "--prefix", prefix}});
    ASSERT_TRUE(install.exited(0)) << testing::describe(install);

    harness::XServer x;
    auto environment = x.environment();
    environment.set.emplace_back("TONERWISE_REPLAY",
                                 prefix / "share/doc/tonerwise/examples/paper-jam.json");
    {
        harness::ChildProcess app({prefix / "bin/tonerwise"}, environment);
        auto window = x.waitForWindow("Tonerwise", 30s);
        ASSERT_TRUE(window) << app.output();
        auto wmClass = harness::runToEnd({"xprop", "-id", window->id, "WM_CLASS"}, x.environment());
        auto wanted = entryValue(prefix / "share/applications" / TONERWISE_APP_ID ".desktop",
                                 "StartupWMClass");
        ASSERT_FALSE(wanted.empty());
        EXPECT_NE(wmClass.output.find('"' + wanted + '"'), std::string::npos)
            << wmClass.output << "StartupWMClass=" << wanted;
    }
    fs::remove_all(root);
}

} // namespace
} // namespace tonerwise
