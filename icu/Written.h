// ICU's C functions write into a buffer the caller sizes, and say how much
// they needed when it was too small.
#pragma once

#include "Icu.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tonerwise::Icu {

// What `write(buffer, capacity, &status)` writes, given room for all of it:
// it returns the length it needed, as ICU's functions do; `room` is the first
// guess. None when ICU fails.
template <class Char, class Write>
std::optional<std::basic_string<Char>> written(Write write, std::size_t room = 64) {
    std::basic_string<Char> out(std::max<std::size_t>(room, 1), Char{});
    for (int attempt = 0; attempt < 2; ++attempt) {
        UErrorCode status = U_ZERO_ERROR;
        const std::int32_t needed =
            write(out.data(), static_cast<std::int32_t>(out.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR && needed > 0) {
            out.assign(static_cast<std::size_t>(needed), Char{});
            continue;
        }
        if (U_FAILURE(status) || needed < 0)
            return std::nullopt;
        out.resize(static_cast<std::size_t>(needed));
        return out;
    }
    return std::nullopt;
}

// UTF-8 as ICU's UTF-16, invalid sequences as U+FFFD.
std::optional<std::u16string> utf16(const Functions& icu, std::string_view utf8);

std::optional<std::string> utf8(const Functions& icu, std::u16string_view utf16);

} // namespace tonerwise::Icu
