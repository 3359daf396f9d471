// Reads HTTP/1.0 and HTTP/1.1 requests from the bytes of one connection, as
// they arrive. Framing that two readers could read differently (a length and
// a chunked body, two different lengths, a folded header line) is refused
// rather than guessed at, so that a proxy in front and this service always
// agree on where one request ends and the next begins.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace helperservice {

struct HttpRequest {
    QByteArray method;
    QByteArray target;
    std::vector<std::pair<QByteArray, QByteArray>> headers; // names as sent
    QByteArray body;
    // HTTP/1.1 without "Connection: close"; an HTTP/1.0 connection ends with
    // its first answer.
    bool keepAlive = true;

    // The field's value, several joined by ", "; names match in any case.
    QByteArray header(const QByteArray& name) const;
};

// What cannot be read as a request; the connection ends after its answer.
struct Refusal {
    int status;
    std::string reason;
};

// Not a whole request yet.
struct Incomplete {};

using ReadResult = std::variant<Incomplete, HttpRequest, Refusal>;

class RequestReader {
  public:
    struct Limits {
        std::size_t headerBytes = 16 * 1024; // request line and fields, and trailers
        std::size_t bodyBytes = 256 * 1024;
    };

    explicit RequestReader(Limits limits) : limits_(limits) {}

    void add(const QByteArray& bytes) { buffer_.append(bytes); }
    // The next request once all of it is here. Bytes after it stay for the
    // next call; a refusal leaves the reader unusable.
    ReadResult next();
    // The bytes held, read or not.
    std::size_t held() const { return std::size_t(buffer_.size() + body_.size()); }
    // Whether any byte of a request has come since the last one was read.
    bool started() const { return held() > 0; }

  private:
    enum class State { head, body, chunkSize, chunkData, chunkEnd, trailers };
    ReadResult readHead(qsizetype end);
    std::variant<Incomplete, HttpRequest, Refusal> finish();
    // The end of the line starting at pos_ (its CR), or -1.
    qsizetype lineEnd(std::size_t limit, Refusal& tooLong);

    Limits limits_;
    QByteArray buffer_;
    qsizetype pos_ = 0;     // what of buffer_ has been read
    qsizetype scanned_ = 0; // where the search for the head's end goes on
    State state_ = State::head;
    HttpRequest request_;
    QByteArray body_;
    std::size_t remaining_ = 0; // of the body or of the chunk
    std::size_t trailerBytes_ = 0;
};

} // namespace helperservice
