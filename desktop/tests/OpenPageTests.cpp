#include "desktop/Fixes.h"
#include "desktop/Workspace.h"
#include "desktop/tests/DesktopTools.h"
#include "rules/GenericDrivers.h"
#include "tests/support/OutcomePrinting.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace tonerwise::Fixes {
namespace {

// Captures what would have been opened, in an information file of the test's own.
class OpenPage : public ::testing::Test {
  protected:
    void SetUp() override {
        // Answering true makes the fix believe the page opened, so it goes on to its success
        // message.
        Workspace::setOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        // The process number keeps test processes running at the same time from overwriting or
        // removing each other's file.
        info = std::filesystem::temp_directory_path() /
               ("tonerwise-info-" + std::to_string(::getpid()) + ".json");
        writeInfo(R"({"TonerwiseSoftwareUpdateURL": "appstream:org.gnome.Software.desktop",
                      "TonerwiseLocalNetworkURL": "https://wiki.debian.org/Avahi"})");
        ::setenv("TONERWISE_INFO", info.c_str(), 1);
    }
    void TearDown() override {
        // The recorder holds a pointer to this fixture, so it has to go before the fixture does.
        Workspace::setOpener({});
        ::unsetenv("TONERWISE_INFO");
        std::filesystem::remove(info);
    }
    // The temporary stream replaces the old content and is closed at the end of the statement, so
    // the file is complete before a fix reads it.
    void writeInfo(const std::string& text) const { std::ofstream(info) << text; }

    std::filesystem::path info;
    std::vector<std::string> opened;
};

const Maker brother{
    .name = "Brother",
    .driverURL = "https://support.brother.com/g/b/productsearch.aspx?c=us&lang=en&content=dl",
    .cartridgeHint = "",
};

// Changes the address alone, so a different result can only come from that.
Maker brotherAt(std::string driverURL) {
    Maker maker = brother;
    maker.driverURL = std::move(driverURL);
    return maker;
}

// Expected whenever a driver fix falls back to a search, even if the maker is known but its
// address was refused.
const std::string unknownMake =
    "I don't recognise the make, so that's a search rather than their own page \u2014 look for "
    "the maker's own website in the results.";

TEST_F(OpenPage, EachFixOpensItsAddressAndSaysSo) {
    struct Case {
        const char* what;
        Fix fix;
        std::vector<std::string> opened;
        std::string message;
    };
    // An empty list of addresses means the fix succeeds without opening anything, as guidance and
    // looking again do. An empty message is a success with nothing to add.
    const std::vector<Case> cases = {
        {"the maker's driver page",
         Fix::findDriver(brother, "Brother Model 2350 driver"),
         {brother.driverURL},
         "Brother's support page is open. Find your model, download the software, then come "
         "back and press \"Check again\"."},
        {"no maker: a search",
         Fix::findDriver(std::nullopt, "printer driver Linux"),
         {"https://duckduckgo.com/?q=printer%20driver%20Linux"},
         unknownMake},
        {"cartridges",
         Fix::findCartridges({}, "Brother Model 2350 ink cartridge"),
         {"https://duckduckgo.com/?q=Brother%20Model%202350%20ink%20cartridge"},
         ""},
        {"software updates",
         Fix::openSoftwareUpdate(),
         {"appstream:org.gnome.Software.desktop"},
         "Software Update is open. If it offers anything for your printer it will say so \u2014 "
         "install it, then press \"Check again\"."},
        {"local network",
         Fix::allowLocalNetwork(),
         {"https://wiki.debian.org/Avahi"},
         "The page that opened explains how to let this computer see your network. Once that's "
         "done, press \"Check again\"."},
        {"guidance", Fix::guidance("add-printer"), {}, ""},
        {"look again", Fix::lookAgain(), {}, ""},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(apply(c.fix), Outcome::success(c.message)) << c.what;
        EXPECT_EQ(opened, c.opened) << c.what;
    }
}

TEST_F(OpenPage, AMakerPageThatIsNotAValidHttpsAddressGivesASearch) {
    const std::string search = "https://duckduckgo.com/?q=Brother%20driver";
    // In turn: not https, no host, empty, no scheme, a space in the host, and a scheme that is no
    // web page at all.
    for (const char* address :
         {"http://support.brother.com/g/b/", "https:///no-host", "", "support.brother.com/g/b/",
          "https://exa mple.com/", "javascript:alert(1)"}) {
        opened.clear();
        EXPECT_EQ(apply(Fix::findDriver(brotherAt(address), "Brother driver")),
                  Outcome::success(unknownMake))
            << address;
        EXPECT_EQ(opened, std::vector<std::string>{search}) << address;
    }
}

TEST_F(OpenPage, EveryKnownMakerHasItsOwnDriverPage) {
    // Also shows that each built-in address passes the https check, because one that did not would
    // open a search instead.
    for (const auto& maker : Maker::all()) {
        opened.clear();
        auto outcome = apply(Fix::findDriver(maker, "driver"));
        EXPECT_EQ(opened, std::vector<std::string>{maker.driverURL}) << maker.name;
        // Has to stop the test on failure: the next line follows a pointer that is only meaningful
        // for a success.
        ASSERT_TRUE(outcome.is<Outcome::Success>());
        EXPECT_TRUE(outcome.as<Outcome::Success>()->message.starts_with(maker.name + "'s support"));
    }
}

TEST_F(OpenPage, TheSearchTextIsTheOneQueryItemEscapedWhole) {
    struct Case {
        std::string text;
        std::string query;
    };
    // Left bare, "&" would start another query item, "#" would cut the rest off as a fragment, and
    // "+" could be read as a space. Other characters are escaped byte by byte in UTF-8, so é
    // becomes %C3%A9.
    const std::vector<Case> cases = {
        {"HP 62XL + 302", "q=HP%2062XL%20%2B%20302"},
        {"ink & toner=black #2 / 50%?", "q=ink%20%26%20toner%3Dblack%20%232%20%2F%2050%25%3F"},
        {"Caf\u00e9 \u201cLaser\u201d", "q=Caf%C3%A9%20%E2%80%9CLaser%E2%80%9D"},
        {"", "q="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::searchAddress(c.text), "https://duckduckgo.com/?" + c.query) << c.text;
}

// Nothing opens, and the fix does not say that something did.
TEST_F(OpenPage, ASettingsPageMissingFromTheInformationFileOpensNothing) {
    // Overwrites the file from SetUp under the same path. One entry is an empty string, the other
    // a number instead of text, and both count as naming no page.
    writeInfo(R"({"TonerwiseSoftwareUpdateURL": "", "TonerwiseLocalNetworkURL": 7})");
    EXPECT_EQ(apply(Fix::openSoftwareUpdate()),
              Outcome::failed("TonerwiseSoftwareUpdateURL in the information file names no page"));
    EXPECT_EQ(apply(Fix::allowLocalNetwork()),
              Outcome::failed("TonerwiseLocalNetworkURL in the information file names no page"));
    EXPECT_TRUE(opened.empty());
}

// Every fix that opens a page, with the address it opens and what it says
// once that is open.
struct PageFix {
    std::string name;
    Fix fix;
    std::string address;
    std::string message;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the raw bytes of
// the struct.
void PrintTo(const PageFix& page, std::ostream* out) {
    *out << page.name;
}

std::vector<PageFix> pageFixes() {
    return {
        {"DriverPage", Fix::findDriver(brother, "Brother driver"), brother.driverURL,
         "Brother's support page is open. Find your model, download the software, then come "
         "back and press \"Check again\"."},
        {"DriverSearch", Fix::findDriver(std::nullopt, "printer driver Linux"),
         "https://duckduckgo.com/?q=printer%20driver%20Linux", unknownMake},
        {"Cartridges", Fix::findCartridges({}, "LC3211"), "https://duckduckgo.com/?q=LC3211", ""},
        {"SoftwareUpdate", Fix::openSoftwareUpdate(), "appstream:org.gnome.Software.desktop",
         "Software Update is open. If it offers anything for your printer it will say so \u2014 "
         "install it, then press \"Check again\"."},
        {"LocalNetwork", Fix::allowLocalNetwork(), "https://wiki.debian.org/Avahi",
         "The page that opened explains how to let this computer see your network. Once that's "
         "done, press \"Check again\"."},
        // With no print service to say how the queue is set up, it looks for a driver.
        {"SetUpDriverlessUnanswered", Fix::setUpDriverless("Office"),
         detail::searchAddress(Rules::driverQuery("")), unknownMake},
    };
}

// The desktop's own opener, xdg-open, stood in for on PATH: a page counts as
// open only when it says so with its exit status, in time.
class PageOpener : public OpenPage,
                   public ::testing::WithParamInterface<std::tuple<PageFix, testing::OpenerEnd>> {
  protected:
    // The base SetUp installs the recorder, so it must run first and the recorder be removed after
    // it; the other way round, xdg-open would not be reached. CUPS_SERVER names a socket that does
    // not exist, which leaves the driverless fix without an answer about its queue.
    void SetUp() override {
        OpenPage::SetUp();
        Workspace::setOpener({});
        ::setenv("CUPS_SERVER", "/nonexistent/tonerwise/cups.sock", 1);
    }
    void TearDown() override {
        ::unsetenv("CUPS_SERVER");
        OpenPage::TearDown();
    }
};

// Shorter than the usual ten seconds to keep the silent cases quick. The expected text "within 2
// s" follows from this value, so change both together.
constexpr auto openLimit = std::chrono::seconds(2);

TEST_P(PageOpener, APageIsOpenOnlyWhenTheOpenerSaysSo) {
    const auto& [page, end] = GetParam();
    testing::DesktopTools tools;
    testing::putOpener(tools, end);
    Context context = live();
    // Differs from the live context in the opener's time limit, while still going through
    // Workspace to xdg-open.
    context.open = [](const std::string& address) {
        return Workspace::openAndWait(address, openLimit);
    };
    auto started = std::chrono::steady_clock::now();
    auto outcome = Fixes::apply(page.fix, context);
    switch (end) {
    case testing::OpenerEnd::opens:
        EXPECT_EQ(outcome, Outcome::success(page.message));
        EXPECT_EQ(testing::openedBy(tools), page.address);
        break;
    case testing::OpenerEnd::exits3:
    case testing::OpenerEnd::exits4:
        EXPECT_EQ(outcome, Outcome::unopened(
                               page.address,
                               "xdg-open ended with status " +
                                   std::string(end == testing::OpenerEnd::exits3 ? "3" : "4")));
        break;
    case testing::OpenerEnd::neverReturns:
        EXPECT_EQ(outcome, Outcome::unopened(page.address, "xdg-open did not answer within 2 s"));
        // Ended at its limit, with room for a loaded machine.
        EXPECT_LT(std::chrono::steady_clock::now() - started, openLimit + std::chrono::seconds(5));
        break;
    }
}

// Six fixes times four endings make 24 tests, with names such as "DriverPage_Exits3". GoogleTest
// wants these names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryPageFix, PageOpener,
                         ::testing::Combine(::testing::ValuesIn(pageFixes()),
                                            ::testing::ValuesIn(testing::everyOpenerEnd)),
                         [](const auto& info) {
                             return std::get<0>(info.param).name + "_" +
                                    testing::name(std::get<1>(info.param));
                         });

// A stand-in answers in the desktop's place until it is taken away; an
// address that would read as one of xdg-open's options never reaches it.
TEST(Workspace, AnEmptyOpenerHandsAddressesToXdgOpen) {
    testing::DesktopTools tools;
    testing::putOpener(tools, testing::OpenerEnd::opens);
    std::vector<std::string> recorded;
    Workspace::setOpener([&](const std::string& address) {
        recorded.push_back(address);
        return false;
    });
    EXPECT_TRUE(std::holds_alternative<Workspace::Unopened>(Workspace::openAndWait("first:")));
    Workspace::setOpener({});
    EXPECT_EQ(Workspace::openAndWait("second:?q=a%20b"), Workspace::Opening(Workspace::Opened{}));
    // Still only the first address: the second went to xdg-open and not to the removed recorder as
    // well.
    EXPECT_EQ(recorded, std::vector<std::string>{"first:"});
    EXPECT_EQ(testing::openedBy(tools), "second:?q=a%20b");
    // The first two begin with a dash and the last is empty. The reason quotes the address, so
    // even the empty one shows up as a pair of quotes.
    for (const char* refused : {"--help", "-", ""})
        EXPECT_EQ(Workspace::openAndWait(refused),
                  Workspace::Opening(Workspace::Unopened{
                      "\"" + std::string(refused) + "\": not passed to xdg-open, not an address"}))
            << refused;
    EXPECT_EQ(testing::openedBy(tools), "second:?q=a%20b");
}

} // namespace
} // namespace tonerwise::Fixes
