// Whether a program on this desktop takes "mailto" addresses. The desktop's
// launcher reports success as soon as it starts, even when it then finds no
// such program, so its answer alone cannot say that a message opened.
#pragma once

#include <functional>

namespace tonerwise::MailPrograms {

using Check = std::function<bool()>;

// True when the desktop names a default handler for "mailto" addresses.
bool available();

// Replaces the desktop's answer, e.g. in tests; an empty check restores it.
void setCheck(Check check);

} // namespace tonerwise::MailPrograms
