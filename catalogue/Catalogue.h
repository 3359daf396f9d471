// The user's language: every text a person reads is looked up here by its
// English wording, which stays the message id. Without a catalogue for the
// language (the C locale, English, or one not shipped) the English comes back
// unchanged, byte for byte.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tonerwise::Catalogue {

// The program's gettext domain.
inline constexpr const char* domain = "tonerwise";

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

} // namespace tonerwise::Catalogue
