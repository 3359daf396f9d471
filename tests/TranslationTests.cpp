// The shipped translations, against the catalogue template the build makes
// from the sources: each compiles with msgfmt's checks, holds every message
// the program can show, translated, with the same placeholders, and none of
// the technical words the English keeps out of what people read.
#include "tests/support/RunProgram.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace tonerwise {
namespace {

// One catalogue entry; an empty plural marks a message without plural forms, and later checks rely
// on that to choose which English text to compare with.
struct Message {
    std::string id;
    std::string plural;
    std::vector<std::string> forms; // msgstr, or msgstr[0], [1], …
    bool fuzzy = false;
};

// The entries of a .po or .pot file by message id; the header and obsolete
// entries are left out. Texts stay escaped as written.
std::map<std::string, Message> readCatalogue(const std::string& path) {
    std::ifstream in(path);
    std::map<std::string, Message> found;
    Message entry;
    // Points at the text that a following continuation line extends. A msgid "" followed by "One "
    // and "page" on their own lines becomes the id "One page", while the header's msgid stays
    // empty.
    std::string* last = nullptr;
    bool fuzzy = false;
    // Stores the entry read so far, unless its id is empty as the header's is, and resets the
    // state. A repeated id replaces the earlier entry. Clearing the pointer keeps a stray quoted
    // line from being added to the next entry.
    auto finish = [&] {
        if (!entry.id.empty()) {
            entry.fuzzy = fuzzy;
            found[entry.id] = entry;
        }
        entry = {};
        last = nullptr;
        fuzzy = false;
    };
    // The greedy last group runs to the final quote of the line, so escaped quotes inside a text
    // are kept.
    static const std::regex keyword(R"re(^(msgid|msgid_plural|msgstr(\[\d+\])?) "(.*)"$)re");
    std::string line;
    while (std::getline(in, line)) {
        std::smatch match;
        if (line.empty()) {
            finish();
        } else if (line.starts_with("#,")) {
            // Tested before the general "#" case, which would skip the flag. It comes ahead of its
            // msgid, so it is held apart until the entry is finished.
            fuzzy = fuzzy || line.find("fuzzy") != std::string::npos;
        } else if (line.starts_with("#")) {
            continue;
        } else if (std::regex_match(line, match, keyword)) {
            if (match[1] == "msgid") {
                // Starts a new entry even where no blank line ended the last one; after a header
                // only the forms are filled.
                if (!entry.id.empty() || !entry.forms.empty())
                    finish();
                last = &entry.id;
            } else if (match[1] == "msgid_plural") {
                last = &entry.plural;
            } else {
                entry.forms.emplace_back();
                // Taken afresh after each addition, since growing the vector can move the earlier
                // strings.
                last = &entry.forms.back();
            }
            *last = match[3];
        } else if (line.starts_with("\"") && last) {
            *last += line.substr(1, line.size() - 2);
        }
    }
    // The last entry may have no blank line after it.
    finish();
    return found;
}

// A multiset ignores order but counts repeats: a translation naming {printer} once does not match
// English that names it twice.
std::multiset<std::string> placeholders(const std::string& text) {
    static const std::regex placeholder(R"(\{[a-z]+\}|%[0-9])");
    std::multiset<std::string> found;
    for (std::sregex_iterator at(text.begin(), text.end(), placeholder), end; at != end; ++at)
        found.insert(at->str());
    return found;
}

std::string lowered(std::string text) {
    // Going through unsigned char matters because std::tolower is undefined for negative values,
    // which the bytes of accented letters can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Finds whole words only: "ipp" is found in "(IPP)" but not in "ippx". The word goes into the
// pattern as it is and only the text is lowered, so words must be lower case and free of regex
// characters.
bool hasWord(const std::string& text, const std::string& word) {
    std::regex whole("(^|[^[:alnum:]])" + word + "($|[^[:alnum:]])");
    return std::regex_search(lowered(text), whole);
}

struct Language {
    std::string code;
    std::size_t pluralForms;
    // What the print service's own words are in the language.
    std::vector<std::string> technicalWords;
    // Texts the language says exactly as English does.
    std::set<std::string> sameAsEnglish = {};
};

// Kept in the order of po/LINGUAS. Inflected forms need entries of their own, as with "kolejka"
// and "kolejce".
const std::vector<Language> languages{
    {"de", 2, {"treiber", "warteschlange", "ipp", "cups", "spooler"}},
    {"fr", 2, {"pilote", "file d'attente", "ipp", "cups", "spouleur"}},
    {"it", 2, {"driver", "coda", "ipp", "cups", "spooler"}},
    {"es", 2, {"controlador", "cola", "ipp", "cups", "spooler"}},
    {"pl", 3, {"sterownik", "kolejka", "kolejce", "ipp", "cups", "spooler"}},
    {"nl",
     2,
     {"stuurprogramma", "driver", "wachtrij", "ipp", "cups", "spooler"},
     {"Printer: {printer}"}},
    {"pt", 2, {"controlador", "driver", "fila", "ipp", "cups", "spooler"}},
};

std::string poFile(const std::string& code) {
    return std::string(TONERWISE_SOURCE_DIR) + "/po/" + code + ".po";
}

TEST(Translations, TheListNamesEveryShippedLanguage) {
    std::ifstream list(std::string(TONERWISE_SOURCE_DIR) + "/po/LINGUAS");
    std::vector<std::string> listed;
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#')
            listed.push_back(line);
    std::vector<std::string> tested;
    for (const auto& language : languages)
        tested.push_back(language.code);
    // Compares order as well as content, so a new language goes at the same place in both lists.
    EXPECT_EQ(listed, tested);
}

TEST(Translations, EachIsCompleteChecksAndSaysItPlainly) {
    const auto wanted = readCatalogue(TONERWISE_POT);
    // Ends the test here, because an unreadable template gives an empty map and the loop over
    // wanted messages would check nothing.
    ASSERT_GT(wanted.size(), 200u) << TONERWISE_POT;
    for (const auto& language : languages) {
        SCOPED_TRACE(language.code);
        auto check = testing::runProgram(
            "/usr/bin/msgfmt",
            {.arguments = {"--check", "--output-file=/dev/null", poFile(language.code)}});
        EXPECT_TRUE(check.exited(0)) << testing::describe(check);
        // Catches warnings that leave msgfmt's exit status at 0.
        EXPECT_EQ(check.err, "");

        const auto translated = readCatalogue(poFile(language.code));
        for (const auto& [id, english] : wanted) {
            auto found = translated.find(id);
            if (found == translated.end()) {
                ADD_FAILURE() << "missing: " << id;
                continue;
            }
            const Message& message = found->second;
            EXPECT_FALSE(message.fuzzy) << "fuzzy: " << id;
            // A message with a plural needs three forms in Polish and two in German; one without
            // needs exactly one.
            EXPECT_EQ(message.forms.size(), english.plural.empty() ? 1 : language.pluralForms)
                << id;
            for (const auto& form : message.forms) {
                EXPECT_FALSE(form.empty()) << "untranslated: " << id;
                // The program's name is its name in every language.
                if (id != "Tonerwise" && !language.sameAsEnglish.contains(id)) {
                    EXPECT_NE(form, id) << "left in English: " << id;
                    EXPECT_NE(form, english.plural) << "left in English: " << id;
                }
                // Every placeholder is filled in every language; a plural
                // form may leave out the count.
                auto mine = placeholders(form);
                // For a plural message each form, the singular one included, is measured against
                // the English plural.
                auto theirs = placeholders(english.plural.empty() ? id : english.plural);
                mine.insert("{count}");
                theirs.insert("{count}");
                // With the count dropped from both sides, "page on {printer}" matches "{count}
                // pages on {printer}": each leaves just {printer}.
                std::erase_if(mine, [](auto& p) { return p == "{count}"; });
                std::erase_if(theirs, [](auto& p) { return p == "{count}"; });
                EXPECT_EQ(mine, theirs) << id << " → " << form;
                for (const auto& word : language.technicalWords)
                    EXPECT_FALSE(hasWord(form, word)) << "\"" << word << "\" in: " << form;
            }
        }
        // The reverse direction: a translation whose English text was changed or removed fails
        // too.
        for (const auto& [id, message] : translated)
            EXPECT_TRUE(wanted.contains(id)) << "no longer in the program: " << id;
    }
}

} // namespace
} // namespace tonerwise
