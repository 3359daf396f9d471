// Reading JSON text that may be hostile: nesting is limited, and every error
// is one short line that never quotes the input.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

namespace tonerwise::BoundedJson {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Throws Error for text that is not one JSON document or that nests deeper
// than maxDepth arrays and objects. A number whose written value is exactly a
// signed 64-bit integer (2, 2.0, 1e3) comes back as an integer; every other
// number with a fraction or exponent stays a double.
nlohmann::json parse(std::string_view text, std::size_t maxDepth);

} // namespace tonerwise::BoundedJson
