/*
 * Cuts scheme and host out of the text by position, using the parsed URL only for the scheme's
 * length.
 */
#include "WrittenAddress.h"

namespace tonerwise {

WrittenAddress WrittenAddress::of(std::string_view text, const QUrl& url) {
    WrittenAddress parts;
    auto rest = text;
    if (auto schemeLength = std::size_t(url.scheme().size()); schemeLength > 0) {
        parts.scheme = text.substr(0, schemeLength);
        rest = text.substr(schemeLength + 1);
    }
    if (!rest.starts_with("//"))
        return parts;
    auto authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    auto portColon = authority.rfind(':');
    // A colon with "]" after it belongs to an IPv6 address, not to a port.
    if (portColon != std::string_view::npos && authority.find(']', portColon) == authority.npos)
        authority = authority.substr(0, portColon);
    parts.host = authority;
    return parts;
}

} // namespace tonerwise
