// Whether something answers at a printer's network address: a TCP connection
// that opens in time.
#pragma once

#include "rules/DeviceURI.h"

#include <chrono>
#include <optional>

namespace tonerwise::AddressProbe {

// The time a printer gets to answer.
constexpr std::chrono::milliseconds answerTime{2000};

// Looks the host up and connects to each of its addresses in turn until one
// opens, all within `limit`; closes the connection at once without sending
// anything. None when the name lookup itself gave no answer in time (or only
// a temporary failure): then nothing is known about the printer. Never blocks
// much longer than `limit`, even on a name lookup that hangs.
std::optional<bool> answers(const DeviceURI::Endpoint& at,
                            std::chrono::milliseconds limit = answerTime);

} // namespace tonerwise::AddressProbe
