// How often one client may ask: a bucket of `burst` requests per client,
// refilled at the configured rate.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <unordered_map>

namespace helperservice {

class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;

    // A rate of 0 admits everything.
    RateLimit(double perMinute, int burst) : perMinute_(perMinute), burst_(burst) {}

    // Takes one request from the client's bucket; false when it is empty.
    bool admit(const std::string& client, Clock::time_point now);

    // The clients remembered; those with a full bucket are forgotten as more come.
    std::size_t clients() const { return buckets_.size(); }

  private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point filled;
    };
    double tokensAt(const Bucket& bucket, Clock::time_point now) const;
    void forgetFull(Clock::time_point now);

    double perMinute_;
    int burst_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t forgetAt_ = 1024;
};

} // namespace helperservice
