// The service: takes the online assistant's requests, asks the language-model
// server and answers with its words. It keeps nothing between requests.
#pragma once

#include "Admission.h"
#include "RateLimit.h"
#include "ServiceConfig.h"
#include "Upstream.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <optional>
#include <string>
#include <variant>

namespace helperservice {

class HelperServer final : public QAbstractHttpServer {
    Q_OBJECT

  public:
    HelperServer(ServiceConfig config, std::optional<QByteArray> apiKey, QObject* parent = nullptr);

    // Listens as configured (TLS when a certificate is); the port it listens
    // on, or why it cannot.
    std::variant<quint16, std::string> start();

  protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

  private:
    struct Exchange;
    void answer(const Exchange& exchange, int status, const QByteArray& body,
                const QByteArray& extraHeader = {}, const QByteArray& extraValue = {});
    void ask(const Exchange& exchange, QByteArray question);
    QString clientOf(const QHttpServerRequest& request) const;

    ServiceConfig config_;
    Upstream upstream_;
    Admission admission_;
    RateLimit rateLimit_;
};

} // namespace helperservice
