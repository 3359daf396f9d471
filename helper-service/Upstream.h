// The language-model server the service asks, over the OpenAI-style chat API.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QNetworkAccessManager;

namespace helperservice {

enum class UpstreamFailure {
    unreachable, // no connection, or it broke
    timedOut,
    badAnswer, // not 200, larger than 1 MiB, or not of the chat API's shape
};

// The answer's text, or why there is none.
using UpstreamResult = std::variant<std::string, UpstreamFailure>;

class Upstream : public QObject {
    Q_OBJECT

  public:
    // `connections` is how many questions may be under way at once.
    Upstream(QUrl base, std::optional<QByteArray> apiKey, int connections,
             QObject* parent = nullptr);
    ~Upstream() override;

    // Posts `body` to <base>/chat/completions; `done` is called once, from the
    // event loop, unless the Upstream goes first.
    void ask(const QByteArray& body, std::chrono::milliseconds timeout,
             std::function<void(UpstreamResult)> done);

  private:
    QUrl endpoint_;
    std::optional<QByteArray> apiKey_;
    // Qt opens at most six connections to one server per manager, so enough
    // managers for every place share the questions between them.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers_;
    std::size_t next_ = 0;
};

} // namespace helperservice
