#include "PaperProbe.h"

#include "rules/Paper.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <langinfo.h>
#include <locale.h>
#include <optional>

namespace tonerwise::PaperProbe {

namespace {

// libpaper's file: the first word that is not in a "#" comment. It is a
// setting of a few bytes; a longer first line is not one.
std::optional<std::string> namedInFile(std::string_view path) {
    std::ifstream in{std::string(path)};
    std::string line;
    for (int lines = 0; lines < 64 && std::getline(in, line); ++lines) {
        if (line.size() > 256)
            return std::nullopt;
        auto start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        auto end = line.find_first_of(" \t\r#", start);
        return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    return std::nullopt;
}

std::string mediaFor(std::optional<Rules::PaperSize> size) {
    return size ? std::string(Rules::mediaName(*size)) : std::string();
}

// The locale the C library would use for LC_PAPER, by the same precedence.
std::string localeName() {
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"})
        if (const char* value = std::getenv(variable); value && *value)
            return value;
    return {};
}

// The C locale's A4 is nobody's choice, so it says nothing.
std::string localePaper() {
    std::string name = localeName();
    if (name.empty() || name == "C" || name == "POSIX" || name.starts_with("C."))
        return {};
    // A locale object of its own: the process's locale is left alone, and
    // other threads may go on using it.
    locale_t paper = newlocale(LC_PAPER_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (paper == static_cast<locale_t>(nullptr))
        return {};
    // The C library hands these numbers back in place of the pointer.
    auto millimetres = [&](nl_item item) {
        return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(nl_langinfo_l(item, paper)));
    };
    unsigned width = millimetres(_NL_PAPER_WIDTH);
    unsigned height = millimetres(_NL_PAPER_HEIGHT);
    freelocale(paper);
    if (width == 210 && height == 297)
        return mediaFor(Rules::PaperSize::a4);
    if (width == 216 && height == 279)
        return mediaFor(Rules::PaperSize::letter);
    return {};
}

} // namespace

std::string systemPaper(std::string_view papersize) {
    if (auto named = namedInFile(papersize))
        return mediaFor(Rules::paperSize(*named));
    return localePaper();
}

} // namespace tonerwise::PaperProbe
