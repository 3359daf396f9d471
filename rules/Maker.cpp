/*
 * Holds a small directory of printer makers and finds which of them a make and model string names.
 * The directory is built once, on first use, and kept for the rest of the run. Recognition works
 * on a lowercased copy of its names whose positions match the directory's, so an index found in
 * one is used in the other. Table order matters, because it settles which maker wins when several
 * names appear.
 */
#include "Maker.h"

#include "Text.h"
#include "catalogue/Catalogue.h"

#include <string>

namespace tonerwise {

namespace {

// Each maker's own public site; Samsung's printers are supported on HP's.
constexpr std::string_view hpSupport = "https://support.hp.com";
constexpr std::string_view hpShop = "https://www.hp.com";
constexpr std::string_view brotherSupport = "https://support.brother.com";
constexpr std::string_view canonSite = "https://www.usa.canon.com";
constexpr std::string_view epsonSite = "https://epson.com";
constexpr std::string_view dellSite = "https://www.dell.com";
constexpr std::string_view xeroxSupport = "https://support.xerox.com";
constexpr std::string_view lexmarkSupport = "https://support.lexmark.com";

// Adds no separator between the two parts, so the path must bring its own leading slash.
std::string at(std::string_view host, std::string_view pathAndQuery) {
    return std::string(host) + std::string(pathAndQuery);
}

// Each entry gives the name, the driver page, a cartridge shop page where there is one, and a hint
// on finding the right cartridge. Only HP has a shop page. The name does double duty: identify
// matches on it, and it is put as it stands into sentences the user reads.
std::vector<Maker> directory() {
    return {
        {"HP", at(hpSupport, "/us-en/drivers/printers"), at(hpShop, "/us-en/shop/cat/ink-toner"),
         Catalogue::mark(
             "HP cartridges have a number on the front \u2014 62, 302, 305, 910 and so on. \"XL\" "
             "means the bigger one; it fits the same slot and lasts longer.")},
        {"Brother", at(brotherSupport, "/g/b/productsearch.aspx?c=us&lang=en&content=dl"),
         std::nullopt,
         Catalogue::mark("Brother numbers start with letters: TN- for toner, DR- for the drum, LC- "
                         "for ink. The "
                         "drum is a separate part and lasts several toners \u2014 don't buy one "
                         "unless the printer "
                         "asks for it.")},
        {"Canon", at(canonSite, "/support/canon-support-drivers-downloads"), std::nullopt,
         Catalogue::mark(
             "Canon ink is PG- for black and CL- for colour, or a PGI-/CLI- pair on the bigger "
             "machines. The number is printed on the top of the old cartridge.")},
        {"Epson", at(epsonSite, "/Support/wa00821"), std::nullopt,
         Catalogue::mark("Epson uses a number and often an animal or object name \u2014 302, 502, "
                         "and so on. Take "
                         "the old cartridge to the shop or hold it while you order; the number is "
                         "on the label.")},
        {"Dell", at(dellSite, "/support/home/en-us?app=drivers"), std::nullopt,
         Catalogue::mark(
             "Dell cartridges carry a short code on the label \u2014 often a mix of letters and "
             "numbers. Dell printers are made by other firms under licence, so quote the printer "
             "model as well as the cartridge code.")},
        {"Samsung", at(hpSupport, "/us-en/drivers/samsung-printers"), std::nullopt,
         Catalogue::mark("Samsung toner codes start MLT- . HP bought Samsung's printer business, "
                         "so the support "
                         "pages are HP's now \u2014 that is expected, not a wrong turn.")},
        {"Xerox", at(xeroxSupport, "/en-us/drivers"), std::nullopt,
         Catalogue::mark("Xerox supplies are listed by the printer model rather than a cartridge "
                         "number, so have "
                         "the model to hand.")},
        {"Lexmark", at(lexmarkSupport, "/en_us/drivers-downloads.html"), std::nullopt,
         Catalogue::mark("Lexmark cartridges are numbered by printer family. The number is on the "
                         "end of the old "
                         "cartridge, by the handle.")},
    };
}

} // namespace

// The static is filled on the first call and its set-up is thread-safe by the language's rules.
// Callers get a reference to the one shared table, not a copy, so it stays valid between calls.
const std::vector<Maker>& Maker::all() {
    static const std::vector<Maker> makers = directory();
    return makers;
}

std::optional<Maker> Maker::identify(std::string_view makeAndModel) {
    // Lowercased once and kept, since the directory never changes. Entries are added in the order
    // of all(), and the loops below depend on that: names[i] must belong to all()[i].
    static const std::vector<std::string> names = [] {
        std::vector<std::string> lowered;
        for (const Maker& maker : all())
            lowered.push_back(text::lowercased(maker.name));
        return lowered;
    }();
    // Takes two passes over the names. For "Samsung printer, HP support" the first pass returns
    // Samsung, because the text starts with it. A single search anywhere in the text would have
    // returned HP, which stands earlier in the table.
    const std::string text = text::lowercased(makeAndModel);
    // A name at the start names the maker even when another appears later.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text.starts_with(names[i]))
            return all()[i];
    // No name stands at the start, so one anywhere in the text will do. Here table order decides,
    // not position in the text: "Generic Dell or Canon" gives Canon, which is listed before Dell.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text.find(names[i]) != std::string::npos)
            return all()[i];
    // An empty string or one that names no listed maker ends here, so callers need wording that
    // does without a maker.
    return std::nullopt;
}

} // namespace tonerwise
