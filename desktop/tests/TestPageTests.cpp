/*
 * Checks where the test page is written and when a fix refuses before any tool runs. The page goes
 * into the runtime folder if only its owner can write there, otherwise into a folder named after
 * the user id under the temporary directory. Both places are found through environment variables,
 * so the fixture points them into a scratch folder for each test. A page that can't be written
 * comes back as a reason, which apply passes on as the fix's failure.
 */
#include "desktop/Fixes.h"
#include "desktop/TestPage.h"
#include "recordings/WholeFile.h"
#include "tests/support/OutcomePrinting.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonerwise::Fixes {
namespace {

namespace fs = std::filesystem;

const std::string pageText =
    "This is a test page from Tonerwise.\n\nIf you can read this, your printer is working.\n";

// Uses lstat so that a link is not followed. The mask drops the file type and keeps the
// permission, set-id and sticky bits; a path that can't be read gives 0, which matches no mode
// expected here.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// The page written; a test that expected one fails with the reason there is none.
TestPage::Written writtenPage() {
    auto page = TestPage::write();
    if (const auto* unwritten = std::get_if<TestPage::Unwritten>(&page)) {
        ADD_FAILURE() << unwritten->reason;
        // ADD_FAILURE does not stop the test, so the caller goes on with an empty path.
        return {};
    }
    return std::get<TestPage::Written>(page);
}

// A scratch folder standing in for the temporary directory, with no runtime
// folder unless a test names one.
class TestPageFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tonerwise-page-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // mkdtemp has replaced the X's in place, so `pattern` now holds the real folder name.
        scratch = pattern;
        for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"})
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
        ::setenv("TMPDIR", scratch.c_str(), 1);
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override {
        ::unsetenv("TMPDIR");
        for (const auto& [name, value] : saved)
            ::setenv(name.c_str(), value.c_str(), 1);
        fs::remove_all(scratch);
    }
    fs::path ours() const { return scratch / ("tonerwise-" + std::to_string(::geteuid())); }
    fs::path runtimeFolder(mode_t mode) const {
        auto folder = scratch / "runtime";
        // Does nothing if the folder exists, so a test can call this again with another mode. The
        // chmod is needed because the umask limits the mode at creation: under 022, 0777 would
        // become 0755.
        fs::create_directory(folder);
        ::chmod(folder.c_str(), mode);
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        return folder;
    }

    fs::path scratch;
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(TestPageFolder, GoesIntoTheRuntimeFolderWhenThereIsOne) {
    auto runtime = runtimeFolder(0700);
    auto page = writtenPage();
    EXPECT_EQ(page, (TestPage::Written{(runtime / "tonerwise-test-page.txt").string()}));
    EXPECT_EQ(WholeFile::read(page.path), pageText);
    EXPECT_EQ(modeOf(page.path), 0600);
    EXPECT_FALSE(fs::exists(ours()));
}

TEST_F(TestPageFolder, ElseIntoAPrivateFolderUnderTheTemporaryDirectory) {
    // Open to everyone, the same with the sticky bit, and writable by the group alone: each is
    // enough to rule the folder out. The later rounds reuse the private folder made in the first.
    for (mode_t mode : {0777, 01777, 0720}) {
        // A runtime folder others may write in is passed over.
        runtimeFolder(mode);
        auto page = writtenPage();
        EXPECT_EQ(page, (TestPage::Written{(ours() / "tonerwise-test-page.txt").string()}));
        EXPECT_EQ(WholeFile::read(page.path), pageText);
        EXPECT_EQ(modeOf(ours()), 0700);
    }
    // Only the page is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(ours()), fs::directory_iterator()), 1);
}

TEST_F(TestPageFolder, ReplacesAnEarlierPageAndNeverWritesThroughALink) {
    fs::create_directory(ours(), scratch);
    ::chmod(ours().c_str(), 0700);
    auto elsewhere = scratch / "elsewhere.txt";
    std::ofstream(elsewhere) << "keep me";
    // The link sits exactly where the page belongs. Opening that path for writing would follow it
    // and overwrite "keep me", so the link itself has to be replaced.
    fs::create_symlink(elsewhere, ours() / "tonerwise-test-page.txt");

    auto page = writtenPage();
    EXPECT_FALSE(fs::is_symlink(page.path));
    EXPECT_EQ(WholeFile::read(page.path), pageText);
    EXPECT_EQ(WholeFile::read(elsewhere), "keep me");
}

TEST_F(TestPageFolder, AFolderSomeoneElsePutInItsPlaceIsRefusedAndNothingPrints) {
    auto trap = scratch / "trap";
    fs::create_directory(trap);
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const std::vector<Case> cases = {
        {"a link", [&] { fs::create_directory_symlink(trap, ours()); }},
        {"another user's folder",
         [&] {
             fs::create_directory(ours());
             // Giving a folder away needs root, so this case can't be set up from an ordinary
             // account. The ASSERT leaves only the lambda, and the checks below still run.
             ASSERT_EQ(::chown(ours().c_str(), 65534, 65534), 0);
         }},
        {"a folder others may write in",
         [&] {
             fs::create_directory(ours());
             ::chmod(ours().c_str(), 0777);
         }},
        {"a file", [&] { std::ofstream(ours()) << "not a folder"; }},
    };
    const std::string problem = ours().string() + " is not a folder only this account can write";
    for (const auto& c : cases) {
        // Removes a planted link without following it, so `trap` is still there for the later
        // cases.
        fs::remove_all(ours());
        c.plant();
        EXPECT_EQ(TestPage::write(), (std::variant<TestPage::Written, TestPage::Unwritten>(
                                         TestPage::Unwritten{problem})))
            << c.what;
        // lp would have named the queue in its own answer.
        EXPECT_EQ(apply(Fix::printTestPage("Office")), Outcome::failed(problem)) << c.what;
        EXPECT_TRUE(fs::is_empty(trap)) << c.what;
    }
}

TEST_F(TestPageFolder, QueueNamesThatReadAsOptionsNeverReachATool) {
    struct Case {
        Fix fix;
        std::string tool;
    };
    const std::vector<Case> cases = {
        {Fix::resumeQueue("-x"), "/usr/sbin/cupsenable"},
        {Fix::cancelJobs("-x"), "/usr/bin/cancel"},
        {Fix::makeDefault("-x", "Office"), "/usr/bin/lpoptions"},
        {Fix::deleteQueue("-x", "Office"), "/usr/sbin/lpadmin"},
        {Fix::printTestPage("-x"), "/usr/bin/lp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(c.fix),
                  Outcome::failed("-x: not passed to " + c.tool +
                                  ", a queue name beginning with \"-\" would be read as an option"))
            << c.tool;
    // The name is checked before the page is written, so even the refused test page leaves no
    // folder behind.
    EXPECT_FALSE(fs::exists(ours()));
}

TEST_F(TestPageFolder, ATestPageWithNoQueueRunsNothing) {
    EXPECT_EQ(apply(Fix::printTestPage("")),
              Outcome::failed("I couldn't work out which printer to send it to."));
    EXPECT_FALSE(fs::exists(ours()));
}

} // namespace
} // namespace tonerwise::Fixes
