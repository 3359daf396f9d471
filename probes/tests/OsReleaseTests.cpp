#include "probes/OsRelease.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;

// os-release files as distributions ship them, and the odd ones.
TEST(OsRelease, TheIdThenWhatItIsLike) {
    fs::path folder = harness::makeTemporaryFolder("tonerwise-os-release-XXXXXX");
    struct Case {
        const char* text;
        std::vector<std::string> distribution;
    };
    for (const auto& [text, distribution] : std::initializer_list<Case>{
             {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
              "VERSION_ID=\"12\"\nID=debian\nHOME_URL=\"https://www.debian.org/\"\n",
              {"debian"}},
             {"NAME=\"Linux Mint\"\nID=linuxmint\nID_LIKE=\"ubuntu debian\"\n",
              {"linuxmint", "ubuntu", "debian"}},
             {"NAME=\"Fedora Linux\"\nID=fedora\nVERSION_ID=40\n", {"fedora"}},
             {"NAME=\"Rocky Linux\"\nID=\"rocky\"\nID_LIKE=\"rhel centos fedora\"\n",
              {"rocky", "rhel", "centos", "fedora"}},
             {"NAME=\"Arch Linux\"\nID=arch\n", {"arch"}},
             {"ID='manjaro'\nID_LIKE='arch'\n", {"manjaro", "arch"}},
             // Comments, blanks, an escaped quote, a line without "=".
             {"# ID=gentoo\n\n  ID=\"de\\\"bian\"  \nnot a setting\n", {"de\"bian"}},
             // The last of a repeated key counts.
             {"ID=ubuntu\nID=debian\n", {"debian"}},
             // Without an ID nothing is known, whatever it is like.
             {"ID_LIKE=debian\n", {}},
             {"", {}},
         }) {
        std::ofstream(folder / "os-release") << text;
        EXPECT_EQ(OsRelease::distribution((folder / "os-release").string(), "/nonexistent"),
                  distribution)
            << text;
    }

    // The second place is read only when the first is not there.
    std::ofstream(folder / "lib-os-release") << "ID=fedora\n";
    EXPECT_EQ(OsRelease::distribution((folder / "none").string(),
                                      (folder / "lib-os-release").string()),
              std::vector<std::string>{"fedora"});
    EXPECT_EQ(OsRelease::distribution((folder / "os-release").string(),
                                      (folder / "lib-os-release").string()),
              std::vector<std::string>{});
    EXPECT_TRUE(OsRelease::distribution("/nonexistent", "/nonexistent").empty());

    // A file far larger than any os-release is not read as one.
    std::ofstream(folder / "huge") << "ID=debian\n" << std::string(70000, '#') << "\n";
    EXPECT_TRUE(OsRelease::distribution((folder / "huge").string(), "/nonexistent").empty());
    fs::remove_all(folder);
}

} // namespace
} // namespace tonerwise
