#include "Catalogue.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <libintl.h>
#include <memory>
#include <unicode/listformatter.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

namespace tonerwise::Catalogue {

namespace {

bool isPlainC(const char* locale) {
    return !locale || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
}

// The first of the variables that name the language of messages.
std::string namedLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    return {};
}

std::string headerLanguage(std::string_view header) {
    constexpr std::string_view key = "Language: ";
    for (std::size_t at = 0; at < header.size();) {
        auto end = header.find('\n', at);
        if (end == std::string_view::npos)
            end = header.size();
        auto line = header.substr(at, end - at);
        if (line.starts_with(key))
            return std::string(line.substr(key.size()));
        at = end + 1;
    }
    return {};
}

icu::Locale icuLocale() {
    return icu::Locale(language().c_str());
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

void useUsersLanguage(const std::string& localeFolder) {
    if (!std::setlocale(LC_ALL, "")) {
        // A locale this computer has not generated: the program still speaks
        // its language, with the built-in UTF-8 locale for everything else.
        std::setlocale(LC_ALL, "C.UTF-8");
        auto named = namedLanguage();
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
    bind_textdomain_codeset(domain, "UTF-8");
}

std::string folderBesideExecutable() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return (executable.parent_path() / "../share/locale").lexically_normal().string();
}

const char* tr(const char* english) {
    return dgettext(domain, english);
}

const char* trn(const char* singular, const char* plural, unsigned long count) {
    return dngettext(domain, singular, plural, count);
}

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
        for (const auto& value : values)
            if (value.first == name)
                found = &value;
        if (found)
            out.append(found->second);
        else
            out.append(pattern, open, close - open + 1);
        at = close + 1;
    }
    out.append(pattern, at);
    return out;
}

std::string language() {
    // The empty message id answers with the catalogue's header.
    const char* header = dgettext(domain, "");
    return header && *header ? headerLanguage(header) : std::string();
}

std::string languageNameInEnglish() {
    if (language().empty())
        return {};
    icu::UnicodeString name;
    icuLocale().getDisplayName(icu::Locale::getEnglish(), name);
    return utf8(name);
}

std::string number(std::int64_t value) {
    if (language().empty())
        return std::to_string(value);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createInstance(icuLocale(), status));
    if (U_FAILURE(status) || !format)
        return std::to_string(value);
    icu::UnicodeString written;
    format->format(static_cast<int64_t>(value), written);
    return utf8(written);
}

std::string percent(std::int64_t value) {
    if (language().empty())
        return std::to_string(value) + "%";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icuLocale(), status));
    if (U_FAILURE(status) || !format)
        return std::to_string(value) + "%";
    icu::UnicodeString written;
    format->format(static_cast<double>(value) / 100, written);
    return utf8(written);
}

std::string list(const std::vector<std::string>& items) {
    if (!language().empty()) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::ListFormatter> format(
            icu::ListFormatter::createInstance(icuLocale(), status));
        if (U_SUCCESS(status) && format) {
            std::vector<icu::UnicodeString> texts;
            for (const auto& item : items)
                texts.push_back(icu::UnicodeString::fromUTF8(item));
            icu::UnicodeString joined;
            format->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
            if (U_SUCCESS(status))
                return utf8(joined);
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += i + 1 == items.size() ? " and " : ", ";
        joined += items[i];
    }
    return joined;
}

} // namespace tonerwise::Catalogue
