// The paper a queue prints on and the paper this computer uses, read from a
// private cupsd and from /etc/papersize (a file of the test's own mounted over
// it, inside a namespace of its own), and the fix read back from cupsd.
#include "desktop/Fixes.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/LiveRun.h"
#include "tests/support/RunProgram.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tonerwise {
namespace {

using harness::CupsServer;
using testing::describe;
using testing::ProgramResult;

// tonerwise with the arguments, inside the network's namespace, seeing
// `papersize` as /etc/papersize. The namespace's mounts are its own, so the
// machine's file is never touched.
ProgramResult withPapersize(const harness::AvahiNetwork& network,
                            const std::filesystem::path& papersize,
                            std::vector<std::string> arguments,
                            const harness::Environment& environment) {
    std::vector<std::string> argv = network.inside(
        {"/bin/sh", "-c", "mount --bind \"$1\" /etc/papersize && shift && exec \"$@\"", "sh",
         papersize.string(), testing::tonerwiseBinary()});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return testing::runProgram(
        "/usr/sbin/ip", {.arguments = {argv.begin() + 1, argv.end()}, .environment = environment});
}

TEST(PaperLive, ALetterQueueOnAnA4ComputerIsFoundAndSetRight) {
    CupsServer cups({{.name = "Office",
                      .info = "Office Laser",
                      .isDefault = true,
                      .paper = "na_letter_8.5x11in"}});
    harness::AvahiNetwork network;
    // The C locale says nothing of paper: only the file speaks.
    auto environment =
        testing::combined({cups.environment(),
                           network.environment(),
                           {.set = {{"LANG", "C.UTF-8"}}, .unset = {"LC_ALL", "LC_PAPER"}}});
    auto papersize = cups.folder() / "papersize";

    struct Case {
        const char* file;
        nlohmann::json worldPaper; // null: not written
    };
    for (const auto& [file, worldPaper] : std::initializer_list<Case>{
             {"a4\n", "iso_a4_210x297mm"},
             {"letter\n", "na_letter_8.5x11in"},
             {"", nullptr},
         }) {
        std::ofstream(papersize) << file;
        auto dump = withPapersize(network, papersize, {"--dump", "--offline"}, environment);
        ASSERT_TRUE(dump.exited(0)) << describe(dump);
        auto world = nlohmann::json::parse(dump.out);
        EXPECT_EQ(world["queues"][0]["paper"], "na_letter_8.5x11in") << file;
        EXPECT_EQ(world.contains("paper") ? world["paper"] : nlohmann::json(), worldPaper) << file;
    }

    std::ofstream(papersize) << "a4\n";
    auto check = withPapersize(network, papersize, {"--check"}, environment);
    ASSERT_TRUE(check.exited(0)) << describe(check);
    EXPECT_NE(check.out.find("  · Your printer is set up for Letter paper\n"
                             "    You use A4 here, so pages may come out cut off or too small.\n"
                             "    [ Use A4 paper ]\n"),
              std::string::npos)
        << check.out;

    cups.environment().apply();
    EXPECT_EQ(Fixes::apply(Fix::usePaper("Office", "iso_a4_210x297mm")),
              Fixes::Outcome::success("Your printer is set up for A4 paper now."));
    auto after = withPapersize(network, papersize, {"--dump", "--offline"}, environment);
    ASSERT_TRUE(after.exited(0)) << describe(after);
    EXPECT_EQ(nlohmann::json::parse(after.out)["queues"][0]["paper"], "iso_a4_210x297mm");
    check = withPapersize(network, papersize, {"--check"}, environment);
    EXPECT_EQ(check.out.find("paper"), std::string::npos) << check.out;
}

} // namespace
} // namespace tonerwise
