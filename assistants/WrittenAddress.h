// The scheme and host of an address as written. QUrl lowers the case of both
// and rewrites some hosts (127.1 becomes 127.0.0.1), and the rules about where
// an assistant may connect are about the exact letters.
#pragma once

#include <QUrl>
#include <string_view>

namespace tonerwise {

struct WrittenAddress {
    std::string_view scheme;
    std::string_view host; // IPv6 hosts keep their brackets

    // `url` is `text` parsed; the parts point into `text`.
    static WrittenAddress of(std::string_view text, const QUrl& url);
};

} // namespace tonerwise
