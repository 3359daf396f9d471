#include "RateLimit.h"

#include <algorithm>

namespace helperservice {

double RateLimit::tokensAt(const Bucket& bucket, Clock::time_point now) const {
    std::chrono::duration<double, std::ratio<60>> elapsed = now - bucket.filled;
    return std::min(double(burst_), bucket.tokens + elapsed.count() * perMinute_);
}

// A client whose bucket has filled up again is as good as new, so the
// memory held grows with the clients of the last minutes, not of all time.
void RateLimit::forgetFull(Clock::time_point now) {
    std::erase_if(buckets_,
                  [&](const auto& entry) { return tokensAt(entry.second, now) >= burst_; });
    forgetAt_ = std::max<std::size_t>(1024, buckets_.size() * 2);
}

bool RateLimit::admit(const std::string& client, Clock::time_point now) {
    if (perMinute_ <= 0)
        return true;
    if (buckets_.size() >= forgetAt_)
        forgetFull(now);
    auto [entry, fresh] = buckets_.try_emplace(client, Bucket{double(burst_), now});
    auto& bucket = entry->second;
    bucket.tokens = tokensAt(bucket, now);
    bucket.filled = now;
    // Refills added up in steps must not fall short of a whole request by rounding.
    if (bucket.tokens < 1 - 1e-9)
        return false;
    bucket.tokens -= 1;
    return true;
}

} // namespace helperservice
