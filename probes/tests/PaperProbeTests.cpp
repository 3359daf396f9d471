#include "probes/CupsProbe.h"
#include "probes/PaperProbe.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CupsServer.h"
#include "tests/support/TemporaryFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tonerwise {
namespace {

constexpr const char* a4 = "iso_a4_210x297mm";
constexpr const char* letter = "na_letter_8.5x11in";

// The locale variables of one case, and the previous values put back after it.
class LocaleVariables {
  public:
    LocaleVariables(std::string locpath, const char* all, const char* paper, const char* lang) {
        for (const char* name : names)
            if (const char* value = std::getenv(name))
                saved_.emplace_back(name, value);
        set("LOCPATH", locpath.c_str());
        set("LC_ALL", all);
        set("LC_PAPER", paper);
        set("LANG", lang);
    }
    ~LocaleVariables() {
        for (const char* name : names)
            unsetenv(name);
        for (const auto& [name, value] : saved_)
            setenv(name.c_str(), value.c_str(), 1);
    }

  private:
    static void set(const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    static constexpr const char* names[] = {"LOCPATH", "LC_ALL", "LC_PAPER", "LANG"};
    std::vector<std::pair<std::string, std::string>> saved_;
};

// Two real locales, one with Letter and one with A4, compiled into a folder
// of the test's own (LOCPATH), so the machine's own locales play no part.
class PaperProbeLocales : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = harness::makeTemporaryFolder("tonerwise-locales-XXXXXX");
        for (const char* name : {"en_US", "de_DE"}) {
            auto made = harness::runToEnd({"/usr/bin/localedef", "-i", name, "-f", "UTF-8",
                                           (folder_ / (std::string(name) + ".UTF-8")).string()});
            ASSERT_EQ(made.status, 0) << made.output;
        }
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
    static std::filesystem::path folder_;
};
std::filesystem::path PaperProbeLocales::folder_;

TEST_F(PaperProbeLocales, ReadsThePapersizeFileBeforeTheLocale) {
    struct Case {
        std::optional<std::string> file; // none: no such file
        const char* all;
        const char* paper;
        const char* lang;
        std::string expected;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"a4\n", nullptr, "en_US.UTF-8", nullptr, a4},
             {"letter\n", nullptr, nullptr, "de_DE.UTF-8", letter},
             {"# libpaper's size\n\n  Letter  # US\n", nullptr, nullptr, nullptr, letter},
             {"legal\n", nullptr, "de_DE.UTF-8", nullptr, ""},
             {"", nullptr, "en_US.UTF-8", nullptr, letter},
             {std::nullopt, nullptr, "en_US.UTF-8", "de_DE.UTF-8", letter},
             {std::nullopt, nullptr, nullptr, "de_DE.UTF-8", a4},
             {std::nullopt, "de_DE.UTF-8", "en_US.UTF-8", nullptr, a4},
             {std::nullopt, nullptr, nullptr, "en_US.UTF-8", letter},
             // The C locale's A4 is nobody's choice; a locale not installed says nothing.
             {std::nullopt, nullptr, nullptr, "C.UTF-8", ""},
             {std::nullopt, "POSIX", nullptr, nullptr, ""},
             {std::nullopt, nullptr, "fr_FR.UTF-8", nullptr, ""},
             {std::nullopt, nullptr, nullptr, nullptr, ""},
         }) {
        auto path = folder_ / "papersize";
        std::filesystem::remove(path);
        if (c.file)
            std::ofstream(path) << *c.file;
        LocaleVariables variables(folder_.string(), c.all, c.paper, c.lang);
#if defined(__SANITIZE_ADDRESS__)
        // glibc keeps the search path of a locale loaded through LOCPATH, which
        // only these tests set, with the locale it never unloads.
        __lsan::ScopedDisabler localesStay;
#endif
        EXPECT_EQ(PaperProbe::systemPaper(path.string()), c.expected)
            << c.file.value_or("(no file)") << " LC_ALL=" << (c.all ? c.all : "")
            << " LC_PAPER=" << (c.paper ? c.paper : "") << " LANG=" << (c.lang ? c.lang : "");
    }
}

// media-default as cupsd reports it: written by lpadmin -o, and absent on a
// queue without a driver that was never given one.
TEST(PaperProbe, ReadsEachQueuesDefaultPaperFromThePrintService) {
    harness::CupsServer cups(
        {{.name = "Office", .isDefault = true, .paper = letter}, {.name = "Plain"}});
    cups.useInThisProcess();
    auto queues = CupsProbe::readQueues();
    ASSERT_EQ(queues.size(), 2u);
    EXPECT_EQ(queues[0].name, "Office");
    EXPECT_EQ(queues[0].paper, letter);
    EXPECT_EQ(queues[1].paper, "");

    auto set = harness::runToEnd(
        {"/usr/sbin/lpadmin", "-p", "Plain", "-o", std::string("media-default=") + a4},
        cups.environment());
    ASSERT_EQ(set.status, 0) << set.output;
    EXPECT_EQ(CupsProbe::readQueues()[1].paper, a4);
}

} // namespace
} // namespace tonerwise
