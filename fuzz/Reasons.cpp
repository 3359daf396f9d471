// The "printer-state" and "printer-state-reasons" texts of the print service,
// and the decimal integers inside its options.
#include "Require.h"
#include "probes/OptionText.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tonerwise;
using fuzz::require;

namespace {

// At most one sign and then at least one digit: "-5" passes, while "+", "+-5" and " 5" do not.
bool isDecimal(std::string_view text) {
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The C library's reading of the same text, to compare with.
void checkInteger(const std::string& text) {
    auto value = OptionText::integer(text);
    require(!value || isDecimal(text), "only decimal text is an integer");
    // strtoll skips leading blanks and stops at the first character it can't use, reading "12ab"
    // as 12, so other text can't be compared. An embedded NUL, which would cut c_str() short, is
    // ruled out here too.
    if (!isDecimal(text))
        return;
    // strtoll leaves errno alone on success, so an old ERANGE would be mistaken for an overflow.
    errno = 0;
    long long expected = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE)
        require(!value, "a decimal outside 64 bits is no integer");
    else
        require(value == expected, "a decimal within 64 bits reads as strtoll reads it");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    checkInteger(text);
    // The result is dropped; the call is here to run the reader on arbitrary text.
    OptionText::state(text);

    auto reasons = OptionText::reasons(text);
    std::string joined;
    for (const auto& reason : reasons) {
        require(!reason.kind.empty() && reason.kind != "none", "empty and none kinds are dropped");
        require(!reason.raw.empty() && reason.raw.find(',') == std::string::npos,
                "a keyword holds no comma");
        require(reason.raw.front() != ' ' && reason.raw.front() != '\t' &&
                    reason.raw.back() != ' ' && reason.raw.back() != '\t',
                "a keyword is trimmed");
        require(text.find(reason.raw) != std::string::npos, "a keyword is taken as it stands");
        require(StateReason(reason.raw) == reason, "kind and severity come from the keyword");
        // Rejoined without blanks or empty entries, so " a ,, b" becomes "a,b". With no reasons
        // the text stays empty and must read back as none.
        joined += (joined.empty() ? "" : ",") + reason.raw;
    }
    require(OptionText::reasons(joined) == reasons, "the keywords read back the same");
    return 0;
}
