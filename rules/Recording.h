// The JSON recording of a world: written by --dump, read by --replay.
#pragma once

#include "World.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tonerwise::Recording {

// A recording that cannot be read. what() names the key path and the fault,
// e.g. "queues[2].state: 7 is not a printer state".
class DecodingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Pretty-printed, keys sorted, one trailing line feed; byte-identical for
// equal worlds. None when a job age is not finite.
std::optional<std::string> encode(const PrinterWorld& world);

// The longest recording read, in bytes; a longer one is refused unread.
inline constexpr std::size_t maxSize = 32 << 20;

// Strict: every required key present with the right JSON type; unknown keys
// ignored. Throws DecodingError.
PrinterWorld decode(std::string_view json);

} // namespace tonerwise::Recording
