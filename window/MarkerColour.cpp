/*
 * Turns a supply's colour text into a colour that can be seen in the bar, and its level into a
 * width.
 */
#include "MarkerColour.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tonerwise::MarkerColour {

namespace {

// Six characters as a signed base-16 number, one sign at most. Not Qt's
// parsing, which also takes a "0x" prefix and blanks; from_chars takes
// neither, nor a "+".
std::optional<std::int64_t> readHex(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be used up, or "12zz34" would pass as 12.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<QColor> colour(std::string_view text) {
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '#')
        text.remove_suffix(1);
    std::string hex(text);
    if (hex.size() == 3)
        hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    if (hex.size() != 6)
        return std::nullopt;
    auto value = readHex(hex);
    if (!value)
        return std::nullopt;
    double red = ((*value >> 16) & 255) / 255.0;
    double green = ((*value >> 8) & 255) / 255.0;
    double blue = (*value & 255) / 255.0;
    // The sum of the three parts decides: "101010" gives about 0.19 and turns grey, "202020" gives
    // about 0.38 and stays.
    if (red + green + blue < 0.3)
        return QColor::fromRgbF(0.45f, 0.45f, 0.45f);
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

double fillWidth(double track, std::optional<std::int64_t> level) {
    double known = level ? double(std::max<std::int64_t>(*level, 0)) : 0.0;
    // A track of 200 at level 30 fills 60; at level 1 the 2 is raised to 4. Negative levels count
    // as 0, and levels above 100 are not capped.
    return std::max(4.0, track * known / 100.0);
}

} // namespace tonerwise::MarkerColour
