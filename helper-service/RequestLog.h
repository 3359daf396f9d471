// The one line the service logs per request. It holds nothing of what was
// said, nor who said it: only when, how it ended, how long it took and the
// sizes of the two bodies.
#pragma once

#include <QDateTime>
#include <chrono>
#include <cstdint>
#include <string>

namespace helperservice {

struct RequestRecord {
    QDateTime arrived; // UTC
    int status = 0;
    std::chrono::milliseconds duration{0};
    std::int64_t requestBytes = 0;
    std::int64_t responseBytes = 0;

    bool operator==(const RequestRecord&) const = default;
};

// "2026-12-19T00:12:16.123Z status=200 ms=153 in=1234 out=87"
std::string logLine(const RequestRecord& record);

// Writes the line to standard output at once (the journal, under systemd).
void log(const RequestRecord& record);

} // namespace helperservice
