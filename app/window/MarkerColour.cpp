/*
 * Turns a colour written in hexadecimal into a QColor, and a fill level into the width of its bar.
 * Text that doesn't come down to six readable characters gives no colour, which the caller must
 * handle.
 */
#include "MarkerColour.h"

#include <algorithm>
#include <string>

namespace tonerwise::MarkerColour {

namespace {

std::optional<int> hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// Six characters as a signed base-16 number; by hand because Qt's own parsing
// also takes a "0x" prefix and blanks.
std::optional<std::int64_t> readHex(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        auto digit = hexDigit(c);
        if (!digit)
            return std::nullopt;
        // Earlier digits move up one place: "1f" gives 1, then 1 * 16 + 15 = 31. The caller passes
        // six characters, so the value can't overflow.
        value = value * 16 + *digit;
    }
    return negative ? -value : value;
}

} // namespace

std::optional<QColor> colour(std::string_view text) {
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '#')
        text.remove_suffix(1);
    std::string hex(text);
    // The short form doubles each digit: "#f80" becomes "ff8800".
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
    // Nearly black colours become a mid grey: "#101010" sums to about 0.19 and is replaced,
    // "#202020" to about 0.38 and is kept.
    if (red + green + blue < 0.3)
        return QColor::fromRgbF(0.45f, 0.45f, 0.45f);
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

double fillWidth(double track, std::optional<std::int64_t> level) {
    double known = level ? double(std::max<std::int64_t>(*level, 0)) : 0.0;
    // On a track of 200, level 50 gives 100, while level 1 gives 2 and is raised to 4. A missing
    // or negative level counts as 0, so it also gets 4.
    return std::max(4.0, track * known / 100.0);
}

} // namespace tonerwise::MarkerColour
