// A client that speaks to the service byte by byte, as no HTTP library
// would: pipelined, trickled, ambiguous, from any loopback address.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace helperservice::testing {

class RawClient {
  public:
    // Connects from `from` (any of 127.0.0.0/8) to the port on 127.0.0.1.
    explicit RawClient(int port, const std::string& from = "127.0.0.1");
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    // False once the service no longer takes bytes.
    bool send(const std::string& bytes);
    // What arrives until the service closes the connection or `wait` passes.
    std::string readUntilClosed(std::chrono::milliseconds wait);
    // Whether the service has closed the connection (what it sent is kept).
    bool closed() const { return closed_; }
    const std::string& received() const { return received_; }

  private:
    int fd_ = -1;
    bool closed_ = false;
    std::string received_;
};

// The statuses of the answers in what a connection received, in order.
std::vector<int> statusesIn(const std::string& received);

} // namespace helperservice::testing
