// The printer makers the program knows by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tonerwise {

struct Maker {
    std::string name; // shown to the user and used for matching
    std::string driverURL;
    std::optional<std::string> suppliesURL;
    std::string cartridgeHint;

    // The eight known makers, in matching order.
    static const std::vector<Maker>& all();

    // The maker named in a make-and-model text: a name at the start wins,
    // then any name inside the text, in table order. Case-insensitive.
    static std::optional<Maker> identify(std::string_view makeAndModel);

    bool operator==(const Maker&) const = default;
};

} // namespace tonerwise
