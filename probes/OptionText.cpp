/*
 * Parses option strings into the program's own values, treating an absent option like an empty
 * one. reasons and splitMarkerList share the comma splitting of pieces and the trimming of
 * trimmed; markers builds on splitMarkerList and integer. Text that can't be read as a number
 * becomes none or, for the queue state, idle, so no call reports an error.
 */
#include "OptionText.h"

#include <algorithm>
#include <charconv>

namespace tonerwise::OptionText {

namespace {

// Spaces and tabs only: the print service never pads with line breaks.
std::string_view trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Splits at commas and drops empty parts: "a,,b" gives "a" and "b". The results are views into
// text, which must outlive them.
std::vector<std::string_view> pieces(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        // Without a further comma the piece runs to the end of the text; start then becomes size +
        // 1, which ends the loop.
        auto end = std::min(text.find(',', start), text.size());
        if (end > start)
            result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return result;
}

} // namespace

std::optional<std::int64_t> integer(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Checking the digits here also refuses a second sign, as in "+-7", and a sign standing alone.
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars takes the minus sign but not the plus; parsing the sign along
    // keeps the lowest 64-bit value in range.
    std::string_view parsed = negative ? text.substr(text.size() - digits.size() - 1) : digits;
    // For "-5" parsed is the whole "-5", for "+7" it is "7". A number beyond 64 bits makes
    // from_chars report an error and gives none.
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
    if (error != std::errc() || end != parsed.data() + parsed.size())
        return std::nullopt;
    return value;
}

QueueState state(std::optional<std::string_view> text) {
    // An absent or unreadable value leaves this empty, which equals neither 5 nor 4 and so falls
    // through to idle.
    auto value = text ? integer(*text) : std::nullopt;
    if (value == 5)
        return QueueState::stopped;
    if (value == 4)
        return QueueState::processing;
    return QueueState::idle;
}

std::vector<StateReason> reasons(std::optional<std::string_view> text) {
    std::vector<StateReason> result;
    for (auto piece : pieces(text.value_or(""))) {
        // Trimming comes before the comparison, so " none" is dropped as well.
        StateReason reason{std::string(trimmed(piece))};
        if (!reason.kind.empty() && reason.kind != "none")
            result.push_back(std::move(reason));
    }
    return result;
}

std::vector<std::string> splitMarkerList(std::optional<std::string_view> text) {
    std::string plain;
    std::string_view source = text.value_or("");
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] != '\\')
            plain += source[i];
        else if (i + 1 < source.size() && source[i + 1] == ' ')
            plain += ' ', ++i;
    }
    std::vector<std::string> result;
    for (auto piece : pieces(plain))
        if (auto entry = trimmed(piece); !entry.empty())
            result.emplace_back(entry);
    return result;
}

std::vector<Marker> markers(std::optional<std::string_view> names,
                            std::optional<std::string_view> colors,
                            std::optional<std::string_view> levels) {
    auto nameList = splitMarkerList(names);
    auto colorList = splitMarkerList(colors);
    auto levelList = splitMarkerList(levels);
    // With 4 names, 3 colours and 2 levels this is min(4, max(3, 2)) = 3, and the third marker has
    // no level. Names without any colours or levels give no markers.
    auto count = std::min(nameList.size(), std::max(colorList.size(), levelList.size()));
    std::vector<Marker> result;
    // The shorter of the colour and level lists may end before count, so each index is checked
    // before use.
    for (std::size_t i = 0; i < count; ++i)
        result.push_back({
            .name = nameList[i],
            .colorHex = i < colorList.size() ? colorList[i] : std::string(),
            .level = i < levelList.size() ? integer(levelList[i]) : std::nullopt,
        });
    return result;
}

} // namespace tonerwise::OptionText
