#include "NetworkFixes.h"

#include "Tools.h"
#include "catalogue/Catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace tonerwise::Fixes {

using Tools::lpadmin;

namespace {

// The print service allows 127 bytes; room is left for a number.
constexpr std::size_t longestBase = 120;

bool hasControlCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and count as below 0x20
        // without this cast.
        auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

std::string lowered(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// Only the schemes a driverless printer is reached by; anything else (a file,
// a program, an option) never reaches lpadmin.
std::optional<Outcome> refuseNetworkURI(const std::string& uri) {
    constexpr std::array<std::string_view, 3> schemes{"dnssd://", "ipp://", "ipps://"};
    bool known = std::any_of(schemes.begin(), schemes.end(),
                             [&](std::string_view scheme) { return uri.starts_with(scheme); });
    if (known && uri.size() > uri.find("://") + 3 && !hasControlCharacter(uri))
        return std::nullopt;
    return Outcome::failed(uri + ": not passed to " + lpadmin +
                           ", not the address of a printer on the network");
}

Outcome setUpPrinter(const Context& context, const Fix::SetUpPrinter& fix) {
    if (auto refused = refuseNetworkURI(fix.uri))
        return *refused;
    std::string queue = detail::queueNameFor(fix.name, context.queueNames());
    Outcome added =
        context.run(lpadmin, {"-p", queue, "-E", "-v", fix.uri, "-m", "everywhere"}, "");
    if (!added.is<Outcome::Success>())
        return added;
    return context.run(lpadmin, {"-d", queue}, Catalogue::tr("It's set up. Try printing again."));
}

namespace detail {

std::string queueNameFor(const std::string& name, const std::set<std::string>& taken) {
    std::string base;
    for (std::size_t i = 0; i < name.size() && base.size() < longestBase; ++i) {
        auto byte = static_cast<unsigned char>(name[i]);
        if (std::isalnum(byte) && byte < 0x80) {
            base += name[i];
        } else if ((byte == '-' && !base.empty()) || byte == '_') {
            // A leading "-" would make the name read as an option.
            base += name[i];
        } else {
            base += '_';
            // One character of UTF-8 is one "_", whatever its length.
            while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80)
                ++i;
        }
    }
    if (base.empty())
        base = "Printer";
    std::set<std::string> folded;
    for (const auto& one : taken)
        folded.insert(lowered(one));
    std::string candidate = base;
    for (int number = 2; folded.contains(lowered(candidate)); ++number)
        candidate = base + "_" + std::to_string(number);
    return candidate;
}

} // namespace detail

} // namespace tonerwise::Fixes
