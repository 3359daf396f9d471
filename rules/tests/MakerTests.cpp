/*
 * Walks the makers' directory row by row against a fixed table, then feeds free-form
 * make-and-model text to the lookup and checks which maker comes back. The two belong together:
 * the directory's order decides which maker wins when a text names several without starting with
 * one.
 */
#include "rules/Maker.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

// In the order identification tries them; each one found by its own name and
// sent to a page on its own site (Samsung's printers are HP's now).
TEST(Maker, DirectoryHasEightMakersOnTheirOwnSites) {
    struct Row {
        const char* name;
        const char* domain;
    };
    const std::vector<Row> rows{
        {"HP", "hp.com"},       {"Brother", "brother.com"}, {"Canon", "canon.com"},
        {"Epson", "epson.com"}, {"Dell", "dell.com"},       {"Samsung", "hp.com"},
        {"Xerox", "xerox.com"}, {"Lexmark", "lexmark.com"},
    };
    auto host = [](const std::string& url) {
        return url.starts_with("https://") ? url.substr(8, url.find('/', 8) - 8) : "";
    };
    // The added dot keeps a host such as "nothp.com" from passing for "hp.com".
    auto onDomain = [&](const std::string& url, const std::string& domain) {
        auto h = host(url);
        return h == domain || h.ends_with("." + domain);
    };
    const auto& makers = Maker::all();
    // Stops here on a mismatch, because the loop indexes makers by the row count.
    ASSERT_EQ(makers.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Maker& maker = makers[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(maker.name, rows[i].name);
        auto found = Maker::identify(std::string(rows[i].name) + " Model 1");
        EXPECT_EQ(found ? found->name : "none", rows[i].name);
        EXPECT_TRUE(onDomain(maker.driverURL, rows[i].domain)) << maker.driverURL;
        EXPECT_GT(maker.driverURL.size(), 8 + host(maker.driverURL).size() + 1)
            << "a page, not just the site: " << maker.driverURL;
        EXPECT_FALSE(maker.cartridgeHint.empty());
        EXPECT_EQ(maker.suppliesURL.has_value(), i == 0);
        if (maker.suppliesURL)
            EXPECT_TRUE(onDomain(*maker.suppliesURL, "hp.com")) << *maker.suppliesURL;
    }
}

TEST(Maker, IdentifiesByPrefixThenAnywhereInTableOrder) {
    struct Case {
        const char* makeAndModel;
        std::optional<std::string> maker;
    };
    // "Samsung Model 2020 (HP)" shows a prefix beating HP's earlier row; "The Lexmark or Canon"
    // has no prefix match, so Canon's earlier row wins.
    for (const auto& [makeAndModel, maker] : std::initializer_list<Case>{
             {"HP Model 404", "HP"},
             {"hp model 8010", "HP"},
             {"BROTHER HL-L2350DW", "Brother"},
             {"Samsung Model 2020 (HP)", "Samsung"},
             {"Fuji Xerox Model 225", "Xerox"},
             {"Generic PCL Laser (HP compatible)", "HP"},
             {"Lexmark or Canon", "Lexmark"}, // a prefix beats table order
             {"The Lexmark or Canon", "Canon"},
             {"\u00C9PSON Stylus", std::nullopt}, // lower-cased, not stripped of accents
             {"\xFF\xFE"
              "Canon",
              "Canon"},
             {"Hewlett-Packard Model 4", std::nullopt},
             {"Kyocera Model 2040", std::nullopt},
             {"", std::nullopt},
         }) {
        auto found = Maker::identify(makeAndModel);
        EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, maker) << makeAndModel;
    }
}

} // namespace
} // namespace tonerwise
