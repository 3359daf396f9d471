#include "Text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tonerwise::text {

namespace {

// ICU measures text in 32-bit lengths, so longer text is mapped piece by
// piece, each cut where a character starts.
constexpr std::size_t largestPiece = INT32_MAX;

std::size_t pieceEnd(std::string_view utf8, std::size_t from) {
    std::size_t end = from + std::min(largestPiece, utf8.size() - from);
    while (end < utf8.size() && end > from + 1 && U8_IS_TRAIL(utf8[end]))
        --end;
    return end;
}

bool isBlank(UChar32 c) {
    return c == '\t' || (c >= 0 && u_charType(c) == U_SPACE_SEPARATOR);
}

// The character starting at `at`, and where the next one starts. Invalid
// sequences decode as a negative value one byte long.
UChar32 characterAt(std::string_view utf8, std::size_t& at) {
    auto window = static_cast<std::int32_t>(std::min<std::size_t>(U8_MAX_LENGTH, utf8.size() - at));
    std::int32_t length = 0;
    UChar32 c = 0;
    U8_NEXT(utf8.data() + at, length, window, c);
    at += static_cast<std::size_t>(length);
    return c;
}

// The character ending just before `end`, and where it starts.
UChar32 characterBefore(std::string_view utf8, std::size_t& end) {
    auto window = static_cast<std::int32_t>(std::min<std::size_t>(U8_MAX_LENGTH, end));
    const char* start = utf8.data() + end - static_cast<std::size_t>(window);
    std::int32_t offset = window;
    UChar32 c = 0;
    U8_PREV(start, 0, offset, c);
    end -= static_cast<std::size_t>(window - offset);
    return c;
}

} // namespace

std::string lowercased(std::string_view utf8) {
    std::string lower;
    lower.reserve(utf8.size());
    icu::StringByteSink<std::string> sink(&lower);
    for (std::size_t from = 0; from < utf8.size();) {
        std::size_t end = pieceEnd(utf8, from);
        UErrorCode status = U_ZERO_ERROR;
        // The root locale: the result must not depend on where the program runs.
        icu::CaseMap::utf8ToLower(
            "", 0, icu::StringPiece(utf8.data() + from, static_cast<std::int32_t>(end - from)),
            sink, nullptr, status);
        if (U_FAILURE(status))
            return std::string(utf8);
        from = end;
    }
    return lower;
}

std::string trimmedBlanks(std::string_view utf8) {
    std::size_t begin = 0;
    for (std::size_t next = 0; begin < utf8.size() && isBlank(characterAt(utf8, next));)
        begin = next;
    std::size_t end = utf8.size();
    for (std::size_t previous = end; end > begin && isBlank(characterBefore(utf8, previous));)
        end = previous;
    return std::string(utf8.substr(begin, end - begin));
}

} // namespace tonerwise::text
