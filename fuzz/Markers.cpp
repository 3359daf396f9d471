// The three marker lists of the print service, paired into supplies. The input
// holds the names, colours and levels texts separated by NUL bytes, which
// option values never contain.
#include "Require.h"
#include "probes/OptionText.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace tonerwise;
using fuzz::require;

namespace {

// Absent when empty, as the probe passes an option it did not get.
std::optional<std::string_view> part(std::string_view text, std::size_t index) {
    // Each round drops one field with its NUL, so too few separators mean the part is absent. In
    // "a,b\0#fff" index 1 gives "#fff" and index 2 gives nothing.
    for (std::size_t i = 0; i < index; ++i) {
        auto end = text.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(end + 1);
    }
    // Without a further NUL, find gives npos and the rest is taken whole; for the levels, text
    // after a third NUL is ignored.
    text = text.substr(0, text.find('\0'));
    return text.empty() ? std::nullopt : std::optional(text);
}

std::vector<std::string> checkedList(std::optional<std::string_view> text) {
    auto entries = OptionText::splitMarkerList(text);
    for (const auto& entry : entries) {
        // Comes first because front() and back() below need a character to look at.
        require(!entry.empty(), "no empty entry");
        require(entry.find_first_of(",\\") == std::string::npos,
                "commas separate and backslashes are removed");
        require(entry.front() != ' ' && entry.front() != '\t' && entry.back() != ' ' &&
                    entry.back() != '\t',
                "an entry is trimmed");
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto names = part(text, 0), colors = part(text, 1), levels = part(text, 2);
    auto nameList = checkedList(names);
    auto colorList = checkedList(colors);
    auto levelList = checkedList(levels);

    auto markers = OptionText::markers(names, colors, levels);
    // A name needs a colour or a level at its position to become a marker. Three names, one colour
    // and two levels give min(3, max(1, 2)) = 2 markers: the third name is dropped, and the second
    // marker has an empty colour.
    require(markers.size() ==
                std::min(nameList.size(), std::max(colorList.size(), levelList.size())),
            "as many markers as names, no more than colours or levels");
    for (std::size_t i = 0; i < markers.size(); ++i) {
        require(markers[i].name == nameList[i], "names pair by position");
        require(markers[i].colorHex == (i < colorList.size() ? colorList[i] : ""),
                "colours pair by position");
        // A missing level and one that is not an integer both come out as no value.
        require(markers[i].level ==
                    (i < levelList.size() ? OptionText::integer(levelList[i]) : std::nullopt),
                "levels pair by position");
    }
    return 0;
}
