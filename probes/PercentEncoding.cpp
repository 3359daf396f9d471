/*
 * Converts between raw bytes and percent escapes. decoded refuses the whole text at the first bad
 * escape and checks for UTF-8 only once all bytes are joined, while encoded works byte by byte and
 * can't fail.
 */
#include "PercentEncoding.h"

#include <unicode/ustring.h>

namespace tonerwise::PercentEncoding {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isUtf8(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Called without a buffer just to have ICU scan the text. Valid text then ends in a buffer
    // overflow status, so only the two codes for bad characters count as failure.
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    return status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_CHAR_FOUND;
}

} // namespace

std::optional<std::string> decoded(std::string_view text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            result += text[i];
            continue;
        }
        // Two digits must follow the percent sign: "%4" stops here, while "%41" passes and gives
        // "A".
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hexDigit(text[i + 1]), low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        result += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // One character may span several escapes, as in "%C3%A9", so a single byte can't be judged
    // earlier.
    if (!isUtf8(result))
        return std::nullopt;
    return result;
}

std::string encoded(std::string_view text) {
    constexpr std::string_view hex = "0123456789ABCDEF";
    std::string result;
    for (char c : text) {
        // Where char is signed, bytes above 0x7F are negative and would index outside hex. As
        // unsigned, 0xE9 gives hex[14] and hex[9], hence "%E9".
        auto byte = static_cast<unsigned char>(c);
        bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                     (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                     byte == '~';
        if (plain) {
            result += c;
        } else {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0xF];
        }
    }
    return result;
}

} // namespace tonerwise::PercentEncoding
