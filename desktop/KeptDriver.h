// A copy of a queue's driver (its PPD file), kept in the user's data folder
// before a fix replaces it, so that it can be put back.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace tonerwise::KeptDriver {

struct Kept {
    std::string path;
    bool operator==(const Kept&) const = default;
};

// Why no copy was kept; nothing may be replaced then.
struct Unkept {
    std::string reason;
    bool operator==(const Unkept&) const = default;
};

using Outcome = std::variant<Kept, Unkept>;

// Writes `text` to a new file in $XDG_DATA_HOME/tonerwise/printer-software
// (~/.local/share without it), named after the queue and the time; only the
// queue name's letters, digits, "-" and "_" reach the file name. The folder
// and the file are this user's alone.
Outcome keep(const std::string& queue, const std::string& text);

// A kept copy's text; none when it cannot be read or is larger than any
// driver the print service would serve.
std::optional<std::string> read(const std::string& path);

// The folder the copies go to.
std::string folder();

} // namespace tonerwise::KeptDriver
