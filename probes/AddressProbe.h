// Whether something answers at a printer's network address: a TCP connection
// that opens in time.
#pragma once

#include "rules/DeviceURI.h"

#include <chrono>

namespace tonerwise::AddressProbe {

// The time a printer gets to answer.
constexpr std::chrono::milliseconds answerTime{2000};

// Looks the host up and connects to each of its addresses in turn until one
// opens, all within `limit`; closes the connection at once without sending
// anything. Never blocks much longer than `limit`, even on a name lookup that
// hangs.
bool answers(const DeviceURI::Endpoint& at, std::chrono::milliseconds limit = answerTime);

} // namespace tonerwise::AddressProbe
