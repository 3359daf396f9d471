// One HTTP request to an assistant's server and its answer, bounded in time
// and in size. The name "localhost" never reaches a resolver: the request
// goes to the loopback address itself (127.0.0.1, then ::1 when nothing
// listens there), through no proxy, so a hosts file or a name server cannot
// send it elsewhere.
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <chrono>
#include <optional>

namespace tonerwise::Exchange {

// No answer an assistant gives needs more; beyond it the body is not kept.
inline constexpr qsizetype bodyLimit = qsizetype(1) << 20;

struct Options {
    std::chrono::milliseconds limit;  // for the whole exchange, not a quiet spell
    bool direct = false;              // no proxy and no redirect followed, for any host
    std::optional<QByteArray> posted; // the body of a POST; none: a GET
};

struct Received {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    std::optional<int> status; // none: not an HTTP answer
    QByteArray body;           // at most bodyLimit bytes
    bool tooLarge = false;     // the body went past bodyLimit and was cut off
};

QCoro::Task<Received> run(QNetworkRequest request, Options options);

} // namespace tonerwise::Exchange
