#include "desktop/Fixes.h"
#include "desktop/Workspace.h"
#include "tests/support/OutcomePrinting.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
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
        Workspace::setOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
        info = std::filesystem::temp_directory_path() /
               ("tonerwise-info-" + std::to_string(::getpid()) + ".json");
        writeInfo(R"({"TonerwiseSoftwareUpdateURL": "appstream:org.gnome.Software.desktop",
                      "TonerwiseLocalNetworkURL": "https://wiki.debian.org/Avahi"})");
        ::setenv("TONERWISE_INFO", info.c_str(), 1);
    }
    void TearDown() override {
        Workspace::setOpener({});
        ::unsetenv("TONERWISE_INFO");
        std::filesystem::remove(info);
    }
    void writeInfo(const std::string& text) const { std::ofstream(info) << text; }

    std::filesystem::path info;
    std::vector<std::string> opened;
};

const Maker brother{
    .name = "Brother",
    .driverURL = "https://support.brother.com/g/b/productsearch.aspx?c=us&lang=en&content=dl",
    .cartridgeHint = "",
};

Maker brotherAt(std::string driverURL) {
    Maker maker = brother;
    maker.driverURL = std::move(driverURL);
    return maker;
}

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
    for (const auto& maker : Maker::all()) {
        opened.clear();
        auto outcome = apply(Fix::findDriver(maker, "driver"));
        EXPECT_EQ(opened, std::vector<std::string>{maker.driverURL}) << maker.name;
        ASSERT_TRUE(outcome.is<Outcome::Success>());
        EXPECT_TRUE(outcome.as<Outcome::Success>()->message.starts_with(maker.name + "'s support"));
    }
}

TEST_F(OpenPage, TheSearchTextIsTheOneQueryItemEscapedWhole) {
    struct Case {
        std::string text;
        std::string query;
    };
    const std::vector<Case> cases = {
        {"HP 62XL + 302", "q=HP%2062XL%20%2B%20302"},
        {"ink & toner=black #2 / 50%?", "q=ink%20%26%20toner%3Dblack%20%232%20%2F%2050%25%3F"},
        {"Caf\u00e9 \u201cLaser\u201d", "q=Caf%C3%A9%20%E2%80%9CLaser%E2%80%9D"},
        {"", "q="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detail::searchAddress(c.text), "https://duckduckgo.com/?" + c.query) << c.text;
}

TEST_F(OpenPage, ASettingsPageMissingFromTheInformationFileOpensNothing) {
    writeInfo(R"({"TonerwiseSoftwareUpdateURL": "", "TonerwiseLocalNetworkURL": 7})");
    EXPECT_TRUE(apply(Fix::openSoftwareUpdate()).is<Outcome::Success>());
    EXPECT_TRUE(apply(Fix::allowLocalNetwork()).is<Outcome::Success>());
    EXPECT_TRUE(opened.empty());
}

// Stands in for the desktop's handler of one address scheme.
class SchemeHandler : public QObject {
    Q_OBJECT
  public:
    std::vector<std::string> opened;
  public slots:
    void open(const QUrl& url) { opened.push_back(url.toString(QUrl::FullyEncoded).toStdString()); }
};

TEST(Workspace, AnEmptyOpenerHandsAddressesToTheDesktop) {
    SchemeHandler desktop;
    QDesktopServices::setUrlHandler("tonerwise-test", &desktop, "open");
    std::vector<std::string> recorded;
    Workspace::setOpener([&](const std::string& address) {
        recorded.push_back(address);
        return true;
    });
    EXPECT_EQ(Workspace::open("tonerwise-test:first"), Workspace::Opening(Workspace::Opened{}));
    Workspace::setOpener({});
    EXPECT_EQ(Workspace::open("tonerwise-test:second?q=a%20b"),
              Workspace::Opening(Workspace::Opened{}));
    QDesktopServices::unsetUrlHandler("tonerwise-test");
    EXPECT_EQ(recorded, std::vector<std::string>{"tonerwise-test:first"});
    EXPECT_EQ(desktop.opened, std::vector<std::string>{"tonerwise-test:second?q=a%20b"});
}

} // namespace
} // namespace tonerwise::Fixes

#include "OpenPageTests.moc"
