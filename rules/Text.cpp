#include "Text.h"

#include "icu/Icu.h"
#include "icu/Written.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <unicode/utf8.h>

namespace tonerwise::text {

namespace {

// ICU measures text in 32-bit lengths, so longer text is mapped piece by
// piece, each cut where a character starts; lower-casing can make a piece up
// to three times as long.
constexpr std::size_t largestPiece = INT32_MAX / 3;

std::size_t pieceEnd(std::string_view utf8, std::size_t from) {
    std::size_t end = from + std::min(largestPiece, utf8.size() - from);
    while (end < utf8.size() && end > from + 1 && U8_IS_TRAIL(utf8[end]))
        --end;
    return end;
}

bool isAscii(std::string_view utf8) {
    return std::all_of(utf8.begin(), utf8.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A–Z only: what the root locale's lower-casing does to ASCII, and all there
// is to do when ICU can't be had.
std::string asciiLowercased(std::string_view utf8) {
    std::string lower(utf8);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool isBlank(UChar32 c) {
    if (c < 0x80)
        return c == '\t' || c == ' ';
    const auto* icu = Icu::functions();
    return icu && icu->charType(c) == U_SPACE_SEPARATOR;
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

// The character ending just before `end`, and where it starts: it begins at
// most three continuation bytes back, and whatever does not decode to end
// exactly there is one invalid byte.
UChar32 characterBefore(std::string_view utf8, std::size_t& end) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < U8_MAX_LENGTH && U8_IS_TRAIL(utf8[start]))
        --start;
    std::size_t next = start;
    const UChar32 c = characterAt(utf8.substr(0, end), next);
    if (next != end) {
        --end;
        return -1;
    }
    end = start;
    return c;
}

} // namespace

std::string lowercased(std::string_view utf8) {
    const auto* icu = isAscii(utf8) ? nullptr : Icu::functions();
    if (!icu)
        return asciiLowercased(utf8);
    UErrorCode status = U_ZERO_ERROR;
    // The root locale: the result must not depend on where the program runs.
    std::unique_ptr<UCaseMap, decltype(icu->caseMapClose)> map(icu->caseMapOpen("", 0, &status),
                                                               icu->caseMapClose);
    if (U_FAILURE(status) || !map)
        return asciiLowercased(utf8);
    std::string lower;
    lower.reserve(utf8.size());
    for (std::size_t from = 0; from < utf8.size();) {
        std::size_t end = pieceEnd(utf8, from);
        auto piece = Icu::written<char>(
            [&](char* out, std::int32_t capacity, UErrorCode* failed) {
                return icu->utf8ToLower(map.get(), out, capacity, utf8.data() + from,
                                        static_cast<std::int32_t>(end - from), failed);
            },
            end - from);
        if (!piece)
            return std::string(utf8);
        lower += *piece;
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
