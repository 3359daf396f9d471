/*
 * Formats a finished request as one line of text and writes it out.
 */
#include "RequestLog.h"

#include <cstdio>

namespace helperservice {

std::string logLine(const RequestRecord& record) {
    return record.arrived.toUTC().toString(Qt::ISODateWithMs).toStdString() +
           " status=" + std::to_string(record.status) +
           " ms=" + std::to_string(record.duration.count()) +
           " in=" + std::to_string(record.requestBytes) +
           " out=" + std::to_string(record.responseBytes);
}

void log(const RequestRecord& record) {
    auto line = logLine(record) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Standard output to a pipe is buffered in blocks, so without this lines would appear late.
    std::fflush(stdout);
}

} // namespace helperservice
