// The user's language: every text a person reads is looked up here by its
// English wording, which stays the message id. Without a catalogue for the
// language (the C locale, English, or one not shipped) the English comes back
// unchanged, byte for byte.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tonerwise::Catalogue {

// The program's gettext domain.
inline constexpr const char* domain = "tonerwise";

// Takes the user's language from the environment (LANGUAGE, LC_ALL,
// LC_MESSAGES, LANG, as gettext reads them) and looks the catalogues up in
// `localeFolder` (LANG/LC_MESSAGES/tonerwise.mo). Every front end calls it
// first, before any text is looked up.
void useUsersLanguage(const std::string& localeFolder);

// The locale folder beside the running executable: `../share/locale` from its
// folder, which is where the build tree and an installed tree both keep it.
std::string folderBesideExecutable();

// The text in the user's language. `english` is a literal (xgettext reads it
// at the call).
const char* tr(const char* english);

// One of the language's plural forms for `count`; English has two.
const char* trn(const char* singular, const char* plural, unsigned long count);

// Marks a literal for the catalogue where it is kept as data and looked up
// later with tr().
constexpr const char* mark(const char* english) {
    return english;
}

// Fills the named placeholders of a translated sentence: "{name}" is replaced
// by the value given for "name". A placeholder with no value stays as written.
std::string fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values);

// The language the texts are shown in, as the catalogue names it ("de",
// "pt_PT"); empty when the English is shown.
std::string language();

// The language's name in English ("German"), for the assistants' instructions;
// empty when the English is shown.
std::string languageNameInEnglish();

// A whole number written as the language writes it ("1 234" in French); the
// plain digits in English.
std::string number(std::int64_t value);

// A share of a hundred as the language writes it ("9 %" in French, "9%" in
// English).
std::string percent(std::int64_t value);

// "A, B and C" as the language joins a list.
std::string list(const std::vector<std::string>& items);

} // namespace tonerwise::Catalogue
