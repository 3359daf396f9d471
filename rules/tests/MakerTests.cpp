#include "rules/Maker.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

TEST(Maker, DirectoryHasEightMakersOnTheirOwnSites) {
    struct Row {
        const char* name;
        const char* pathAndQuery;
    };
    const std::initializer_list<Row> rows{
        {"HP", "/us-en/drivers/printers"},
        {"Brother", "/g/b/productsearch.aspx?c=us&lang=en&content=dl"},
        {"Canon", "/support/canon-support-drivers-downloads"},
        {"Epson", "/Support/wa00821"},
        {"Dell", "/support/home/en-us?app=drivers"},
        {"Samsung", "/us-en/drivers/samsung-printers"},
        {"Xerox", "/en-us/drivers"},
        {"Lexmark", "/en_us/drivers-downloads.html"},
    };
    const auto& makers = Maker::all();
    ASSERT_EQ(makers.size(), rows.size());
    auto host = [](const std::string& url) { return url.substr(0, url.find('/', 8)); };
    for (std::size_t i = 0; i < makers.size(); ++i) {
        const Row& row = rows.begin()[i];
        EXPECT_EQ(makers[i].name, row.name);
        EXPECT_TRUE(makers[i].driverURL.starts_with("https://")) << makers[i].driverURL;
        EXPECT_EQ(makers[i].driverURL.substr(host(makers[i].driverURL).size()), row.pathAndQuery);
        EXPECT_FALSE(makers[i].cartridgeHint.empty());
        EXPECT_EQ(makers[i].suppliesURL.has_value(), i == 0) << row.name;
    }
    EXPECT_EQ(host(makers[5].driverURL), host(makers[0].driverURL)); // Samsung is HP's now
    EXPECT_TRUE(makers[0].suppliesURL->starts_with("https://"));
    EXPECT_TRUE(makers[0].suppliesURL->ends_with("/us-en/shop/cat/ink-toner"));
}

TEST(Maker, IdentifiesByPrefixThenAnywhereInTableOrder) {
    struct Case {
        const char* makeAndModel;
        std::optional<std::string> maker;
    };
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
