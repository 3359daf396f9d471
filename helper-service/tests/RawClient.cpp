/*
 * Opens a blocking TCP connection over loopback, sends raw bytes and collects whatever comes back.
 * Received text accumulates in one buffer for the life of the connection, and a separate parser
 * picks the status codes out of it.
 */
#include "RawClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace helperservice::testing {

namespace {
sockaddr_in addressOf(const std::string& host, int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    return address;
}
} // namespace

RawClient::RawClient(int port, const std::string& from) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 leaves the source port to the kernel, so the bind fixes only the address the service
    // sees.
    auto local = addressOf(from, 0);
    auto remote = addressOf("127.0.0.1", port);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor must be closed
        // here.
        if (fd_ >= 0)
            ::close(fd_);
        throw std::runtime_error("cannot connect from " + from);
    }
}

RawClient::~RawClient() {
    ::close(fd_);
}

bool RawClient::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The kernel may take only part of the bytes, hence the loop. Without MSG_NOSIGNAL,
        // writing to a closed connection would raise SIGPIPE and end the test process.
        auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

// The deadline is set once, so trickled bytes cannot extend it. The result includes what earlier
// calls received.
std::string RawClient::readUntilClosed(std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (!closed_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // This also keeps a negative timeout from poll, which would wait without limit.
        if (left.count() <= 0)
            break;
        pollfd ready{fd_, POLLIN, 0};
        if (::poll(&ready, 1, int(left.count())) <= 0)
            break;
        char buffer[16384];
        auto n = ::recv(fd_, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both end
        // reading for good.
        if (n <= 0)
            closed_ = true;
        else
            received_.append(buffer, std::size_t(n));
    }
    return received_;
}

std::vector<int> statusesIn(const std::string& received) {
    std::vector<int> statuses;
    std::regex line("HTTP/1\\.1 (\\d{3}) ");
    for (std::sregex_iterator i(received.begin(), received.end(), line), end; i != end; ++i)
        statuses.push_back(std::stoi((*i)[1]));
    return statuses;
}

} // namespace helperservice::testing
