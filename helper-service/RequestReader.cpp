/*
 * Turns the bytes gathered from one connection into whole requests, or into a refusal with the
 * status to answer. next() runs a state machine over buffer_: readHead() checks the header and
 * picks the framing, the body states collect a counted or a chunked body, and finish() hands the
 * request out and resets for the next one. pos_ marks what has been read and scanned_ what has
 * been searched, so that a call after more bytes have come goes on where the last one stopped.
 */
#include "RequestReader.h"

#include <QByteArrayList>
#include <algorithm>

namespace helperservice {

namespace {

// Plain range checks, so the answer does not hang on the locale; bytes above ASCII are not token
// characters.
bool isTokenChar(char c) {
    static const QByteArray others = "!#$%&'*+-.^_`|~";
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           others.contains(c);
}

bool isToken(const QByteArray& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// Field values may hold visible characters, spaces, tabs and bytes above
// ASCII; no other control character.
bool isFieldValue(const QByteArray& text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        // char may be signed, and a byte such as 0xC3 would then be negative and count as a
        // control character.
        auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7f;
    });
}

// Compares whole items of a comma-separated list, so "closed" does not match "close". Only the
// items are lowered: the token must be given in lower case.
bool hasToken(const QByteArray& list, const QByteArray& token) {
    for (const auto& item : list.split(','))
        if (item.trimmed().toLower() == token)
            return true;
    return false;
}

Refusal badRequest(std::string reason) {
    return {400, std::move(reason)};
}

} // namespace

QByteArray HttpRequest::header(const QByteArray& name) const {
    QByteArray joined;
    for (const auto& [field, value] : headers) {
        if (field.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // An empty value in front adds no separator, and an empty result does not tell whether the
        // field was sent; readHead() goes through the headers themselves where that matters.
        if (!joined.isEmpty())
            joined += ", ";
        joined += value;
    }
    return joined;
}

// Gives -2, with tooLong filled in, once the line passes the limit. An unfinished line is measured
// too, so one that never ends is refused instead of being buffered further.
qsizetype RequestReader::lineEnd(std::size_t limit, Refusal& tooLong) {
    auto end = buffer_.indexOf("\r\n", pos_);
    auto length = end < 0 ? buffer_.size() - pos_ : end - pos_;
    if (std::size_t(length) > limit) {
        tooLong = badRequest("a line of the request is too long");
        return -2;
    }
    return end;
}

ReadResult RequestReader::next() {
    Refusal refusal{};
    for (;;) {
        switch (state_) {
        case State::head: {
            // Empty lines before a request are allowed (some clients send
            // one after a body).
            while (buffer_.size() - pos_ >= 2 && buffer_[pos_] == '\r' && buffer_[pos_ + 1] == '\n')
                pos_ += 2, scanned_ = std::max(scanned_, pos_);
            // Only new bytes are searched, less three, since the four-byte end may be split
            // between two arrivals: with 100 bytes searched that end in CR LF CR, the search goes
            // on at 97.
            auto end = buffer_.indexOf("\r\n\r\n", std::max(pos_, scanned_ - 3));
            if (end < 0) {
                scanned_ = buffer_.size();
                if (std::size_t(buffer_.size() - pos_) > limits_.headerBytes)
                    return Refusal{431, "the request's header is too large"};
                return Incomplete{};
            }
            if (std::size_t(end - pos_) > limits_.headerBytes)
                return Refusal{431, "the request's header is too large"};
            // Incomplete from readHead() means that the header was good and state_ has moved on;
            // the loop then tries the next state on the bytes already here.
            auto head = readHead(end);
            if (!std::holds_alternative<Incomplete>(head))
                return head;
            break;
        }
        case State::body:
            // Without a body remaining_ is 0, so the request goes straight on to finish().
            if (std::size_t(buffer_.size() - pos_) < remaining_)
                return Incomplete{};
            body_ = buffer_.mid(pos_, qsizetype(remaining_));
            pos_ += qsizetype(remaining_);
            return finish();
        case State::chunkSize: {
            auto end = lineEnd(80, refusal);
            if (end == -2)
                return refusal;
            if (end < 0)
                return Incomplete{};
            auto line = buffer_.mid(pos_, end - pos_);
            pos_ = end + 2;
            // Extensions after ';' are allowed and mean nothing to us.
            auto digits = line.split(';').first().trimmed();
            // Eight digits give at most 0xFFFFFFFF, so the conversion below cannot overflow.
            // Checking the digits also keeps out a "0x" in front, which toULongLong would accept
            // in base 16.
            bool ok = !digits.isEmpty() && digits.size() <= 8 &&
                      std::all_of(digits.begin(), digits.end(), [](char c) {
                          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
                                 (c >= 'A' && c <= 'F');
                      });
            if (!ok)
                return badRequest("a chunk's size is not a hexadecimal number");
            remaining_ = digits.toULongLong(nullptr, 16);
            if (remaining_ == 0) {
                state_ = State::trailers;
                break;
            }
            // The announced size is checked before any of the chunk is taken: with 200 KiB
            // gathered and the default limit, a size line of 10000 (64 KiB) is refused at once.
            if (std::size_t(body_.size()) + remaining_ > limits_.bodyBytes)
                return badRequest("the body is larger than 256 KiB");
            state_ = State::chunkData;
            break;
        }
        case State::chunkData: {
            // A chunk may come in pieces: of 1000 bytes with 400 here, those 400 move to body_ and
            // the next call waits for 600.
            auto available = std::min<std::size_t>(remaining_, std::size_t(buffer_.size() - pos_));
            body_.append(buffer_.constData() + pos_, qsizetype(available));
            pos_ += qsizetype(available);
            remaining_ -= available;
            // What has gone into the body is not kept twice.
            if (pos_ > 64 * 1024) {
                buffer_ = buffer_.mid(pos_);
                pos_ = 0;
            }
            if (remaining_ > 0)
                return Incomplete{};
            state_ = State::chunkEnd;
            break;
        }
        case State::chunkEnd:
            if (buffer_.size() - pos_ < 2)
                return Incomplete{};
            if (buffer_[pos_] != '\r' || buffer_[pos_ + 1] != '\n')
                return badRequest("a chunk does not end where its size says");
            pos_ += 2;
            state_ = State::chunkSize;
            break;
        case State::trailers: {
            auto end = lineEnd(limits_.headerBytes, refusal);
            if (end == -2)
                return refusal;
            if (end < 0)
                return Incomplete{};
            // Counted for each finished line with its CR LF, so that many short lines are bounded
            // as well as a single long one.
            trailerBytes_ += std::size_t(end - pos_ + 2);
            if (trailerBytes_ > limits_.headerBytes)
                return Refusal{431, "the request's trailer is too large"};
            bool last = end == pos_;
            pos_ = end + 2;
            // Trailer fields are read past, never merged into the header.
            if (last)
                return finish();
            break;
        }
        }
    }
}

ReadResult RequestReader::readHead(qsizetype end) {
    // The last line normally has no CR here, because `end` points at it; the others must have one,
    // so a bare LF is not taken as a line's end.
    auto lines = buffer_.mid(pos_, end - pos_).split('\n');
    pos_ = end + 4;
    scanned_ = pos_;
    for (auto& line : lines) {
        if (!line.endsWith('\r') && &line != &lines.back())
            return badRequest("a line of the request ends without CR LF");
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.contains('\r'))
            return badRequest("a line of the request holds a lone CR");
    }
    auto parts = lines.front().split(' ');
    // Parts are split at single spaces, so a doubled space makes a fourth, empty part and is
    // refused.
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty())
        return badRequest("the request line is not METHOD TARGET VERSION");
    const auto& version = parts[2];
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        // "HTTP/2.0" has the right shape and gets 505; "HTTP/2" is two characters short and gets
        // 400.
        if (version.startsWith("HTTP/") && version.size() == 8)
            return Refusal{505, "only HTTP/1.0 and HTTP/1.1"};
        return badRequest("the request line is not METHOD TARGET VERSION");
    }
    request_ = HttpRequest{parts[0], parts[1], {}, {}, version == "HTTP/1.1"};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto& line = lines[i];
        if (line.startsWith(' ') || line.startsWith('\t'))
            return badRequest("a header field is folded over two lines");
        auto colon = line.indexOf(':');
        auto name = line.left(colon);
        // A space before the colon stays in the name, so "Host : x" fails the token check.
        if (colon < 0 || !isToken(name))
            return badRequest("a header field is not NAME: VALUE");
        auto value = line.mid(colon + 1).trimmed();
        if (!isFieldValue(value))
            return badRequest("a header field holds a control character");
        request_.headers.emplace_back(name, value);
    }
    if (hasToken(request_.header("Connection"), "close"))
        request_.keepAlive = false;

    bool hasLength = false;
    QByteArray length;
    for (const auto& [field, value] : request_.headers) {
        if (field.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& item : value.split(',')) {
            auto number = item.trimmed();
            // Eighteen digits fit in 64 bits, so toULongLong further down cannot overflow.
            if (number.isEmpty() || number.size() > 18 ||
                !std::all_of(number.begin(), number.end(),
                             [](char c) { return c >= '0' && c <= '9'; }))
                return badRequest("Content-Length is not a number");
            // Without leading zeros the texts can be compared as numbers: "007" and "7" agree,
            // while "7, 8" is refused.
            while (number.size() > 1 && number.startsWith('0'))
                number.remove(0, 1);
            if (hasLength && number != length)
                return badRequest("the request gives two different lengths");
            hasLength = true;
            length = number;
        }
    }
    auto coding = request_.header("Transfer-Encoding");
    bool hasCoding = std::any_of(request_.headers.begin(), request_.headers.end(), [](auto& h) {
        return h.first.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0;
    });
    if (hasCoding) {
        if (hasLength)
            return badRequest("the request gives both a length and a transfer coding");
        if (version == "HTTP/1.0")
            return badRequest("HTTP/1.0 has no transfer codings");
        // The whole list must be this one coding: "gzip, chunked" gets 501, and so does a field
        // sent with an empty value.
        if (coding.trimmed().toLower() != "chunked")
            return Refusal{501, "only the chunked transfer coding"};
        body_.clear();
        trailerBytes_ = 0;
        state_ = State::chunkSize;
        return Incomplete{};
    }
    remaining_ = hasLength ? length.toULongLong() : 0;
    if (remaining_ > limits_.bodyBytes)
        return badRequest("the body is larger than 256 KiB");
    state_ = State::body;
    return Incomplete{};
}

ReadResult RequestReader::finish() {
    request_.body = std::move(body_);
    body_ = QByteArray();
    // The bytes after this request start afresh, so that a large buffer is
    // let go of once it has been read.
    buffer_ = buffer_.mid(pos_);
    // Both positions index the buffer just replaced, so they must go back together; a stale
    // scanned_ would make the next search start too far on.
    pos_ = 0;
    scanned_ = 0;
    state_ = State::head;
    return std::move(request_);
}

} // namespace helperservice
