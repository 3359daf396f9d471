/*
 * Tries a TCP connection to a host and port and tells yes, no or unknown. answers() fixes one end
 * time and runs the lookup and the connection attempts on a thread it can leave behind. The
 * addresses found are tried in turn and share that end time, so a slow one leaves less for the
 * next.
 */
#include "AddressProbe.h"

#include "Abandonable.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace tonerwise::AddressProbe {

namespace {

using Clock = std::chrono::steady_clock;

struct AddressList {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

bool connectsBefore(const addrinfo& address, Clock::time_point end) {
    int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                    address.ai_protocol);
    if (fd < 0)
        return false;
    bool open = connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    if (!open && errno == EINPROGRESS) {
        pollfd waiting{.fd = fd, .events = POLLOUT, .revents = 0};
        for (;;) {
            // Worked out anew each round, so signals that interrupt poll don't lengthen the wait.
            // Less than a whole millisecond left counts as none.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left.count() <= 0)
                break;
            int ready = poll(&waiting, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            int problem = 0;
            socklen_t size = sizeof problem;
            // A refused connection makes the socket writable too; only SO_ERROR tells it from an
            // open one.
            open = ready == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &problem, &size) == 0 &&
                   problem == 0;
            break;
        }
    }
    close(fd);
    return open;
}

std::optional<bool> lookUpAndConnect(const DeviceURI::Endpoint& at, Clock::time_point end) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int looked = getaddrinfo(at.host.c_str(), std::to_string(at.port).c_str(), &hints, &found);
    // Only a temporary failure leaves the answer unknown; other lookup errors, such as an unknown
    // name, count as no.
    if (looked == EAI_AGAIN)
        return std::nullopt;
    if (looked != 0)
        return false;
    std::unique_ptr<addrinfo, AddressList> list(found);
    // The lookup took all the time there was: no connection was tried.
    if (Clock::now() >= end)
        return std::nullopt;
    for (const addrinfo* one = found; one && Clock::now() < end; one = one->ai_next)
        if (connectsBefore(*one, end))
            return true;
    return false;
}

} // namespace

std::optional<bool> answers(const DeviceURI::Endpoint& at, std::chrono::milliseconds limit) {
    // Fixed before the thread starts, so both sides count from the same moment: a limit of 2000 ms
    // has the caller wait about 2250 ms at most.
    auto end = Clock::now() + limit;
    // The name lookup cannot be given a time limit of its own; a connection
    // attempt ends by itself at `end`, so only a lookup that hangs is left.
    auto opened = Abandonable::run([at, end] { return lookUpAndConnect(at, end); },
                                   end + std::chrono::milliseconds(250));
    return opened.value_or(std::nullopt);
}

} // namespace tonerwise::AddressProbe
