/*
 * Text is looked up through gettext, and numbers, percentages and lists are written through ICU,
 * with the loaded catalogue's header deciding whether ICU is asked. useUsersLanguage sets the
 * process locale and binds the message domain, so it has to run before the first lookup.
 * language() reads the language back from the catalogue on each call and keeps nothing between
 * calls. Where ICU can't be had or one of its calls fails, number, percent and list fall back to
 * the English form.
 */
#include "Catalogue.h"

#include "icu/Icu.h"
#include "icu/Written.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <libintl.h>
#include <memory>
#include <optional>

namespace tonerwise::Catalogue {

namespace {

// Null counts as the plain locale, so the result of setlocale can be passed straight in. The whole
// name is compared: "C.UTF-8" is not plain.
bool isPlainC(const char* locale) {
    return !locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
}

// The first of the variables that name the language of messages.
std::string namedLanguage() {
    // The order is the precedence setlocale gives these variables. One that is set but empty
    // counts as not set, and the next is tried.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return {};
}

// Goes through the header line by line: "Language: de" gives "de". The key has to begin the line
// and includes the colon and space, so "Language-Team: " is passed over. Without such a line the
// result is empty, which callers take as English.
std::string headerLanguage(std::string_view header) {
    constexpr std::string_view key = "Language: ";
    for (std::size_t at = 0; at < header.size();) {
        auto end = header.find('\n', at);
        // The last line may lack its line feed; `at` then ends up past the size, and the loop
        // stops.
        if (end == std::string_view::npos)
            end = header.size();
        auto line = header.substr(at, end - at);
        if (line.starts_with(key))
            return std::string(line.substr(key.size()));
        at = end + 1;
    }
    return {};
}

// ICU, for a language other than English; null for English, or when ICU
// can't be had and the English ways of writing are all there is.
const Icu::Functions* icuFor(const std::string& language) {
    return language.empty() ? nullptr : Icu::functions();
}

// A number as `style` writes it in the language shown; none in English.
// `write(icu, format, buffer, capacity, status)` is the ICU function for the
// kind of number.
template <class Write> std::optional<std::string> formatted(UNumberFormatStyle style, Write write) {
    const auto shown = language();
    const auto* icu = icuFor(shown);
    if (!icu)
        return std::nullopt;
    // ICU functions do nothing when handed a status that already holds a failure, so it must start
    // as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    // The formatter is closed by the ICU function from the same table on every way out of here.
    std::unique_ptr<UNumberFormat, decltype(icu->numberFormatClose)> format(
        icu->numberFormatOpen(style, nullptr, 0, shown.c_str(), nullptr, &status),
        icu->numberFormatClose);
    if (U_FAILURE(status) || !format)
        return std::nullopt;
    auto text =
        Icu::written<char16_t>([&](char16_t* out, std::int32_t capacity, UErrorCode* failed) {
            return write(*icu, format.get(), out, capacity, failed);
        });
    return text ? Icu::utf8(*icu, *text) : std::nullopt;
}

} // namespace

void useUsersLanguage(const std::string& localeFolder) {
    if (!std::setlocale(LC_ALL, "")) {
        // A locale this computer has not generated: the program still speaks
        // its language, with the built-in UTF-8 locale for everything else.
        std::setlocale(LC_ALL, "C.UTF-8");
        auto named = namedLanguage();
        // LANG=de_AT.UTF-8 gives LANGUAGE=de_AT, and de_DE@euro gives de_DE; a name with neither
        // mark is kept whole. A LANGUAGE already in the environment, even an empty one, is left
        // alone.
        if (!named.empty() && !isPlainC(named.c_str()) && !std::getenv("LANGUAGE"))
            setenv("LANGUAGE", named.substr(0, named.find_first_of(".@")).c_str(), 1);
    }
    // gettext ignores LANGUAGE under the plain C locale, so that LC_ALL=C
    // means English. With no locale named at all, LANGUAGE alone chooses: the
    // UTF-8 C locale has the same rules and lets it count.
    if (namedLanguage().empty() && isPlainC(std::setlocale(LC_MESSAGES, nullptr)) &&
        std::getenv("LANGUAGE"))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    bindtextdomain(domain, localeFolder.c_str());
    // Without this gettext converts messages to the character set of the locale, and callers such
    // as the UTF-8 terminal output could get other bytes.
    bind_textdomain_codeset(domain, "UTF-8");
}

std::string folderBesideExecutable() {
    std::error_code error;
    // The error_code form doesn't throw; where the link can't be read the folder comes back empty.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    // /usr/bin/tonerwise gives /usr/share/locale. The ".." is resolved in the text alone, so the
    // folder need not exist.
    return (executable.parent_path() / "../share/locale").lexically_normal().string();
}

const char* tr(const char* english) {
    return dgettext(domain, english);
}

const char* trn(const char* singular, const char* plural, unsigned long count) {
    // The catalogue's own plural rule picks the form; without a catalogue the singular is for a
    // count of 1 and the plural for the rest.
    return dngettext(domain, singular, plural, count);
}

// Copies the pattern in one pass from left to right. Values are not searched for placeholders, so
// a "{" inside a value comes out as it is. An opening brace with no closing one ends the search,
// and the rest is copied unchanged.
std::string fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t at = 0;
    while (at < pattern.size()) {
        const auto open = pattern.find('{', at);
        if (open == std::string_view::npos)
            break;
        const auto close = pattern.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        out.append(pattern, at, open - at);
        const auto name = pattern.substr(open + 1, close - open - 1);
        const auto* found =
            static_cast<const std::pair<std::string_view, std::string_view>*>(nullptr);
        // There is no early exit, so when a name is given twice the last value counts.
        for (const auto& value : values)
            if (value.first == name)
                found = &value;
        if (found)
            out.append(found->second);
        else
            out.append(pattern, open, close - open + 1);
        at = close + 1;
    }
    // `at` is at most the pattern's size, since it only moves to just after a brace that was
    // found; append would throw beyond that.
    out.append(pattern, at);
    return out;
}

std::string language() {
    // The empty message id answers with the catalogue's header.
    const char* header = dgettext(domain, "");
    // A catalogue whose header has no Language line is treated as English too, even if it holds
    // translations.
    return header && *header ? headerLanguage(header) : std::string();
}

std::string languageNameInEnglish() {
    const auto shown = language();
    const auto* icu = icuFor(shown);
    if (!icu)
        return {};
    auto name =
        Icu::written<char16_t>([&](char16_t* out, std::int32_t capacity, UErrorCode* failed) {
            return icu->displayName(shown.c_str(), "en", out, capacity, failed);
        });
    auto english = name ? Icu::utf8(*icu, *name) : std::nullopt;
    // When ICU is there but can't give the name, the code itself, such as "de", is returned, so
    // that an assistant is still told a language.
    return english.value_or(shown);
}

std::string number(std::int64_t value) {
    auto written =
        formatted(UNUM_DECIMAL, [&](const Icu::Functions& icu, UNumberFormat* format, char16_t* out,
                                    std::int32_t capacity, UErrorCode* failed) {
            return icu.formatInt64(format, value, out, capacity, nullptr, failed);
        });
    return written.value_or(std::to_string(value));
}

std::string percent(std::int64_t value) {
    auto written =
        formatted(UNUM_PERCENT, [&](const Icu::Functions& icu, UNumberFormat* format, char16_t* out,
                                    std::int32_t capacity, UErrorCode* failed) {
            // ICU's percent style multiplies by 100, so 9 goes in as 0.09 and comes out as nine
            // percent.
            return icu.formatDouble(format, static_cast<double>(value) / 100, out, capacity,
                                    nullptr, failed);
        });
    return written.value_or(std::to_string(value) + "%");
}

namespace {

// A failure at any step gives up the whole list, so that list() can write all of it the English
// way instead of showing a part.
std::optional<std::string> joined(const Icu::Functions& icu, const std::string& language,
                                  const std::vector<std::string>& items) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UListFormatter, decltype(icu.listFormatClose)> format(
        icu.listFormatOpen(language.c_str(), &status), icu.listFormatClose);
    if (U_FAILURE(status) || !format)
        return std::nullopt;
    std::vector<std::u16string> texts;
    for (const auto& item : items) {
        auto text = Icu::utf16(icu, item);
        if (!text)
            return std::nullopt;
        texts.push_back(std::move(*text));
    }
    // ICU takes parallel arrays of starts and lengths. The pointers are collected only once
    // `texts` is complete: while it grows, its strings can move, and short ones hold their
    // characters inside themselves.
    std::vector<const UChar*> starts;
    std::vector<std::int32_t> lengths;
    for (const auto& text : texts) {
        starts.push_back(text.data());
        lengths.push_back(static_cast<std::int32_t>(text.size()));
    }
    auto list =
        Icu::written<char16_t>([&](char16_t* out, std::int32_t capacity, UErrorCode* failed) {
            return icu.formatList(format.get(), starts.data(), lengths.data(),
                                  static_cast<std::int32_t>(starts.size()), out, capacity, failed);
        });
    return list ? Icu::utf8(icu, *list) : std::nullopt;
}

} // namespace

std::string list(const std::vector<std::string>& items) {
    const auto shown = language();
    if (const auto* icu = icuFor(shown))
        if (auto written = joined(*icu, shown, items))
            return *written;
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last item gets " and " and the ones between get a comma: two items give "A and B",
        // three "A, B and C". A single item stands alone, and no items give an empty text.
        if (i > 0)
            joined += i + 1 == items.size() ? " and " : ", ";
        joined += items[i];
    }
    return joined;
}

} // namespace tonerwise::Catalogue
