/*
 * Converts text between UTF-8 and UTF-16 by handing ICU's converters to written(), which tries
 * again with the exact size when 64 units are too few.
 */
#include "Written.h"

namespace tonerwise::Icu {

std::optional<std::u16string> utf16(const Functions& icu, std::string_view utf8) {
    return written<char16_t>([&](char16_t* out, std::int32_t capacity, UErrorCode* status) {
        std::int32_t length = 0;
        icu.fromUTF8(out, capacity, &length, utf8.data(), static_cast<std::int32_t>(utf8.size()),
                     0xFFFD, nullptr, status);
        return length;
    });
}

std::optional<std::string> utf8(const Functions& icu, std::u16string_view utf16) {
    return written<char>([&](char* out, std::int32_t capacity, UErrorCode* status) {
        std::int32_t length = 0;
        // No substitute is given here, so an unpaired surrogate makes ICU fail and the result
        // none.
        icu.toUTF8(out, capacity, &length, utf16.data(), static_cast<std::int32_t>(utf16.size()),
                   status);
        return length;
    });
}

} // namespace tonerwise::Icu
