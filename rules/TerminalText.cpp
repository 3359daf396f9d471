/*
 * Copies text one UTF-8 sequence at a time, putting U+FFFD where a control character stood and
 * passing other bytes through. The two public functions share the loop in replaced and differ only
 * in whether a line feed survives.
 */
#include "TerminalText.h"

namespace tonerwise::TerminalText {

namespace {

constexpr std::string_view replacement = "\ufffd";

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
std::size_t sequenceLength(std::string_view text) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Needs non-empty text; replaced calls this only while some is left.
    unsigned char lead = byte(0);
    // 0xC0 and 0xC1 could start only overlong forms, and 0xF5 upwards only code points past
    // U+10FFFF, so they get 0, as a stray continuation byte does.
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!isContinuation(byte(i)))
            return 0;
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) > 0x9F) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) > 0x8F))
        return 0;
    return length;
}

} // namespace

namespace {

std::string replaced(std::string_view text, bool keepLineFeeds) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        auto lead = static_cast<unsigned char>(text[0]);
        std::size_t length = sequenceLength(text);
        // The sequence length decides what a byte means: 0x9B alone is a control, C2 9B is the
        // same control in two bytes and becomes one U+FFFD, but in E2 9B 94 it is part of an
        // ordinary character and stays.
        bool control = length == 1   ? (lead < 0x20 && (lead != '\n' || !keepLineFeeds))
                       : length == 2 ? lead == 0xC2 && static_cast<unsigned char>(text[1]) < 0xA0
                       : length == 0 ? lead >= 0x80 && lead <= 0x9F
                                     : false;
        // A byte that starts no valid sequence is taken alone, so the loop still advances and the
        // next byte gets its own chance to start one.
        std::size_t taken = length == 0 ? 1 : length;
        if (control)
            result += replacement;
        else
            result += text.substr(0, taken);
        text.remove_prefix(taken);
    }
    return result;
}

} // namespace

std::string shown(std::string_view text) {
    return replaced(text, true);
}

std::string onOneLine(std::string_view text) {
    return replaced(text, false);
}

} // namespace tonerwise::TerminalText
