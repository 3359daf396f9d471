// Adding the piece that finds printers by name, through a software installer
// on a private session bus (the stand-in behind the installer's own D-Bus
// interface), and the page that says how where there is none.
#include "desktop/Fixes.h"
#include "desktop/PackageInstaller.h"
#include "desktop/Workspace.h"
#include "tests/support/OutcomePrinting.h"
#include "tests/support/SoftwareInstaller.h"
#include "tests/support/TemporaryInfo.h"

#include <chrono>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tonerwise::Fixes {
namespace {

using namespace std::chrono_literals;
using harness::SoftwareInstaller;
using Answer = SoftwareInstaller::Answer;

const std::string installed = "I've added the missing piece. Next I'll check whether this "
                              "computer finds your printer by its name now.";
const std::string howTo = "The page that opened says how to add the piece that finds printers "
                          "by name. Once it's added, press \"Check again\".";
constexpr const char* page = "https://example.org/how-to-find-printers-by-name";

// What the fix opened, in an information file of its own.
class NameLookupFix : public ::testing::Test {
  protected:
    void SetUp() override {
        Workspace::setOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    void TearDown() override { Workspace::setOpener({}); }

    testing::TemporaryInfo info{nlohmann::json{{"TonerwiseNameLookupURL", page}}};
    std::vector<std::string> opened;
};

TEST_F(NameLookupFix, TheInstallerIsAskedForThePackageAndItsAnswerIsSaidTruly) {
    struct Case {
        const char* what;
        Answer answer;
        Outcome outcome;
        bool asked; // the installer received the call
    };
    for (const auto& [what, answer, outcome, asked] : std::initializer_list<Case>{
             {"installed", Answer::installed, Outcome::success(installed), true},
             {"the user closed its question", Answer::cancelled, Outcome::cancelled(), true},
             {"not allowed", Answer::forbidden, Outcome::notPermitted(), true},
             {"failed", Answer::failed,
              Outcome::failed("InstallPackageNames: org.freedesktop.PackageKit.Modify.Failed: no "
                              "package by that name"),
              true},
             // No installer: the page that says how.
             {"no installer", Answer::none, Outcome::success(howTo), false},
             {"an installer that cannot start", Answer::brokenActivation, Outcome::success(howTo),
              false},
         }) {
        SoftwareInstaller installer(answer);
        installer.environment().apply();
        opened.clear();
        EXPECT_EQ(Fixes::apply(Fix::addNameLookup("libnss-mdns")), outcome) << what;
        auto calls = installer.calls(asked ? 1 : 0);
        ASSERT_EQ(calls.size(), asked ? 1u : 0u) << what;
        if (asked) {
            auto call = nlohmann::json::parse(calls[0]);
            EXPECT_EQ(call["packages"], nlohmann::json::array({"libnss-mdns"})) << what;
            EXPECT_EQ(call["interaction"], "hide-finished");
            EXPECT_EQ(call["desktop_id"], "org.tonerwise.Tonerwise");
            EXPECT_TRUE(opened.empty()) << what;
        } else {
            EXPECT_EQ(opened, std::vector<std::string>{page}) << what;
        }
    }
}

// Its dialog may stay open for long: the fix stops waiting at its bound and
// says the installer has it now, without claiming more.
TEST_F(NameLookupFix, AnInstallerThatKeepsItsDialogOpenTakesOver) {
    SoftwareInstaller installer(Answer::silent);
    installer.environment().apply();
    auto started = std::chrono::steady_clock::now();
    auto outcome = PackageInstaller::install({"nss-mdns"}, installed, 1s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
    EXPECT_EQ(outcome, Outcome::success("The software installer is still open. Once it has "
                                        "finished, press \"Check again\"."));
    ASSERT_EQ(installer.calls(1).size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(installer.calls(1)[0])["packages"],
              nlohmann::json::array({"nss-mdns"}));
}

// With no package known for this computer, or a name the rules never give,
// nothing is asked of any installer: the page says how.
TEST_F(NameLookupFix, OnlyTheKnownPackagesReachTheInstaller) {
    SoftwareInstaller installer(Answer::installed);
    installer.environment().apply();
    for (const char* package : {"", "libnss-mdns --purge", "-y", "nss-mdns "}) {
        opened.clear();
        EXPECT_EQ(Fixes::apply(Fix::addNameLookup(package)), Outcome::success(howTo)) << package;
        EXPECT_EQ(opened, std::vector<std::string>{page}) << package;
    }
    EXPECT_TRUE(installer.calls().empty());
}

// A demonstration says what the installer says when it works, and installs nothing.
TEST_F(NameLookupFix, AReplayedFixInstallsNothing) {
    SoftwareInstaller installer(Answer::installed);
    installer.environment().apply();
    EXPECT_EQ(Fixes::apply(Fix::addNameLookup("libnss-mdns"), Fixes::recorded({})),
              Outcome::success(installed));
    EXPECT_TRUE(installer.calls().empty());
}

} // namespace
} // namespace tonerwise::Fixes
