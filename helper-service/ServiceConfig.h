// What the service is told by its configuration file and command line.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <string>
#include <variant>

namespace helperservice {

struct ServiceConfig {
    QString listenAddress = "127.0.0.1";
    int port = 8470;
    // The base address of the OpenAI-style server, without "/chat/completions".
    QUrl upstream{"http://127.0.0.1:11434/v1"};
    std::string model = "llama3.2";
    QString apiKeyFile;     // empty: the upstream is asked without a key
    QString tlsCertificate; // both empty: plain HTTP, e.g. behind a reverse proxy
    QString tlsKey;
    int maxConcurrent = 8; // upstream calls at once
    int maxWaiting = 64;   // requests waiting for one of those places
    std::chrono::milliseconds queueWait = std::chrono::seconds(5);
    // Every answer, waiting included, comes within this time of the request;
    // at most 25 s so that the client's own 30 s never run out first.
    std::chrono::milliseconds upstreamTimeout = std::chrono::seconds(25);
    // A connection quiet this long while no answer is awaited is closed.
    std::chrono::milliseconds idle = std::chrono::seconds(60);
    // All of a request, header and body, arrives within this time of its
    // first byte (the first request: of the connection), or it is 408.
    std::chrono::milliseconds requestTime = std::chrono::seconds(10);
    // Connections at once, in all (below the file limit, whatever is set
    // here) and from one client (0: any number; trusted proxies: any number).
    int maxConnections = 4096;
    int maxConnectionsPerClient = 32;
    // What all unfinished requests together may hold; beyond it, 503.
    int maxBufferedMiB = 64;
    double ratePerMinute = 30; // per client; 0: no limit
    int rateBurst = 10;
    // Peers whose X-Forwarded-For names the client (a load balancer, a proxy).
    QStringList trustedProxies;

    bool operator==(const ServiceConfig&) const = default;
};

inline const QString defaultConfigFile = "/etc/tonerwise-helper-service.json";

// The end of the program before it serves: a usage text or a configuration
// error, with its exit status.
struct Exit {
    int status = 0;
    std::string text;

    bool operator==(const Exit&) const = default;
};

// The arguments without the program's name. The configuration file is the one
// --config names, else the default one when it exists; the command line
// overrides it key by key.
std::variant<ServiceConfig, Exit> configure(const QStringList& arguments);

} // namespace helperservice
