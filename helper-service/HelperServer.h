// The service: takes the online assistant's requests, asks the language-model
// server and answers with its words. It keeps nothing between requests.
#pragma once

#include "Admission.h"
#include "HttpFront.h"
#include "RateLimit.h"
#include "ServiceConfig.h"
#include "Upstream.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace helperservice {

class HelperServer final : public QObject {
    Q_OBJECT

  public:
    HelperServer(ServiceConfig config, std::optional<QByteArray> apiKey, QObject* parent = nullptr);

    // Listens as configured (TLS when a certificate is); the port it listens
    // on, or why it cannot.
    std::variant<quint16, std::string> start();

  private:
    struct Exchange;
    void handle(const HttpRequest& request, const QHostAddress& peer, Reply reply);
    void answer(const Exchange& exchange, int status, const QByteArray& body,
                const HeaderFields& fields = {});
    void ask(const Exchange& exchange, QByteArray question);
    QString clientOf(const HttpRequest& request, const QHostAddress& peer) const;

    ServiceConfig config_;
    Upstream upstream_;
    Admission admission_;
    RateLimit rateLimit_;
    std::unique_ptr<HttpFront> front_;
};

} // namespace helperservice
