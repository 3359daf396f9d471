/*
 * Loads ICU at run time and gathers the functions needed into one table of pointers. The outcome
 * is all or nothing: callers get a complete table, or null when a library or symbol is absent.
 */
#include "Icu.h"

#include <dlfcn.h>
#include <optional>
#include <unicode/uvernum.h>

namespace tonerwise::Icu {

namespace {

// ICU's headers rename every function after the version (u_charType becomes
// u_charType_72), so the quoted macro expansion is the symbol to look up.
#define TONERWISE_QUOTED(name) #name
// The second macro is needed because # quotes its argument unexpanded; used directly it would give
// "u_charType", not "u_charType_72".
#define TONERWISE_SYMBOL(name) TONERWISE_QUOTED(name)

// With headers of major version 72 this is "libicuuc.so.72", so the library's version matches the
// suffix on the symbols.
constexpr const char* commonLibrary = "libicuuc.so." TONERWISE_SYMBOL(U_ICU_VERSION_MAJOR_NUM);
constexpr const char* i18nLibrary = "libicui18n.so." TONERWISE_SYMBOL(U_ICU_VERSION_MAJOR_NUM);

// The pointer type is deduced from the table's field. dlsym knows no types, so that field must
// have the ICU function's exact signature.
template <class Function> bool find(void* library, const char* symbol, Function& into) {
    into = reinterpret_cast<Function>(dlsym(library, symbol));
    return into != nullptr;
}

// RTLD_NOW makes unresolved dependencies fail here rather than at a later call, and RTLD_LOCAL
// keeps ICU's symbols out of the global scope.
std::optional<Functions> open() {
    // Never closed: ICU keeps caches that live as long as the process.
    void* common = dlopen(commonLibrary, RTLD_NOW | RTLD_LOCAL);
    void* i18n = common ? dlopen(i18nLibrary, RTLD_NOW | RTLD_LOCAL) : nullptr;
    // The second library is tried only after the first opened, so this one test covers both.
    if (!i18n)
        return std::nullopt;
    Functions f{};
    const bool all = find(common, TONERWISE_SYMBOL(u_charType), f.charType) &&
                     find(common, TONERWISE_SYMBOL(ucasemap_open), f.caseMapOpen) &&
                     find(common, TONERWISE_SYMBOL(ucasemap_close), f.caseMapClose) &&
                     find(common, TONERWISE_SYMBOL(ucasemap_utf8ToLower), f.utf8ToLower) &&
                     find(common, TONERWISE_SYMBOL(u_strToUTF8), f.toUTF8) &&
                     find(common, TONERWISE_SYMBOL(u_strFromUTF8WithSub), f.fromUTF8) &&
                     find(common, TONERWISE_SYMBOL(uloc_getDisplayName), f.displayName) &&
                     find(i18n, TONERWISE_SYMBOL(unum_open), f.numberFormatOpen) &&
                     find(i18n, TONERWISE_SYMBOL(unum_close), f.numberFormatClose) &&
                     find(i18n, TONERWISE_SYMBOL(unum_formatInt64), f.formatInt64) &&
                     find(i18n, TONERWISE_SYMBOL(unum_formatDouble), f.formatDouble) &&
                     find(i18n, TONERWISE_SYMBOL(ulistfmt_open), f.listFormatOpen) &&
                     find(i18n, TONERWISE_SYMBOL(ulistfmt_close), f.listFormatClose) &&
                     find(i18n, TONERWISE_SYMBOL(ulistfmt_format), f.formatList);
    // A single missing symbol discards the table, so callers need not check its fields.
    if (!all)
        return std::nullopt;
    return f;
}

} // namespace

const Functions* functions() {
    // Initialised once, on the first call, even with several threads. A failure is kept too: later
    // calls return null without trying again.
    static const std::optional<Functions> opened = open();
    return opened ? &*opened : nullptr;
}

} // namespace tonerwise::Icu
