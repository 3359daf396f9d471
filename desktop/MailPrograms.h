// Whether a program on this desktop takes "mailto" addresses. The desktop's
// launcher reports success as soon as it starts, even when it then finds no
// such program, so its answer alone cannot say that a message opened.
#pragma once

#include <QCoroTask>
#include <chrono>
#include <functional>

namespace tonerwise::MailPrograms {

// Whether there is a mail program: the desktop's answer (available) in the
// program, a fake in tests.
using Check = std::function<QCoro::Task<bool>()>;

// The desktop gets this long to answer; silence counts as no handler.
inline constexpr std::chrono::milliseconds answerTimeout = std::chrono::seconds(5);

// True when the desktop names a default handler for "mailto" addresses. The
// caller's thread goes on meanwhile.
QCoro::Task<bool> available();

} // namespace tonerwise::MailPrograms
