// ICU, opened the first time text needs more than ASCII or a language's own
// way of writing numbers and lists. Most runs need neither, and mapping ICU's
// libraries was most of what starting the program cost.
#pragma once

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/ulistformatter.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>

namespace tonerwise::Icu {

// The C functions of ICU's common and i18n libraries that the program uses,
// found under the names of the ICU it was built with.
struct Functions {
    decltype(&::u_charType) charType;
    decltype(&::ucasemap_open) caseMapOpen;
    decltype(&::ucasemap_close) caseMapClose;
    decltype(&::ucasemap_utf8ToLower) utf8ToLower;
    decltype(&::u_strToUTF8) toUTF8;
    decltype(&::u_strFromUTF8WithSub) fromUTF8;
    decltype(&::uloc_getDisplayName) displayName;
    decltype(&::unum_open) numberFormatOpen;
    decltype(&::unum_close) numberFormatClose;
    decltype(&::unum_formatInt64) formatInt64;
    decltype(&::unum_formatDouble) formatDouble;
    decltype(&::ulistfmt_open) listFormatOpen;
    decltype(&::ulistfmt_close) listFormatClose;
    decltype(&::ulistfmt_format) formatList;
};

// ICU's functions, opened once by the first caller on any thread; null when
// its libraries can't be opened, and then callers fall back to ASCII and to
// the English ways of writing.
const Functions* functions();

} // namespace tonerwise::Icu
