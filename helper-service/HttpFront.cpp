#include "HttpFront.h"

#include <QSocketNotifier>
#include <QSslSocket>
#include <cerrno>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>

namespace helperservice {

namespace {

// How long accepting waits when the file table is full: long enough not to
// spin on a connection that cannot be taken, short enough that one freed
// file is used soon.
constexpr std::chrono::milliseconds fullTablePause{100};
// Connections taken at once before the event loop turns to the others.
constexpr int acceptBurst = 64;

int fileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1 << 20;
    return int(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

} // namespace

HttpFront::HttpFront(FrontLimits limits, Handler handler, Refused refused,
                     std::optional<QSslConfiguration> tls, QObject* parent)
    : QObject(parent), limits_(std::move(limits)), handler_(std::move(handler)),
      refused_(std::move(refused)), tls_(std::move(tls)) {
    cap_ = std::max(1, std::min(limits_.maxConnections, fileLimit() - limits_.spareFiles));
    resume_.setSingleShot(true);
    resume_.setInterval(fullTablePause);
    connect(&resume_, &QTimer::timeout, this, [this] {
        notifier_->setEnabled(true);
        acceptWaiting();
    });
    // glibc keeps freed memory for later unless told to give it back; once
    // connections have gone, a quiet second later, it is.
    trim_.setSingleShot(true);
    trim_.setInterval(std::chrono::seconds(1));
    connect(&trim_, &QTimer::timeout, this, [] { malloc_trim(0); });
}

HttpFront::~HttpFront() {
    // The connections go first: each tells the front it has gone.
    for (auto* connection : findChildren<HttpConnection*>(QString(), Qt::FindDirectChildrenOnly))
        delete connection;
}

std::variant<quint16, std::string> HttpFront::listen(const QHostAddress& address, quint16 port) {
    // Many clients may connect at the same moment; with Qt's backlog of 50 the
    // rest would wait a second for their connection to be tried again.
    listener_.setListenBacklogSize(1024);
    if (!listener_.listen(address, port))
        return listener_.errorString().toStdString();
    // Accepting is ours, so that a full file table pauses it rather than
    // waking the loop for a connection that cannot be taken.
    listener_.pauseAccepting();
    notifier_ =
        std::make_unique<QSocketNotifier>(listener_.socketDescriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &HttpFront::acceptWaiting);
    return listener_.serverPort();
}

void HttpFront::acceptWaiting() {
    for (int i = 0; i < acceptBurst; ++i) {
        int descriptor = ::accept4(int(listener_.socketDescriptor()), nullptr, nullptr,
                                   SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                notifier_->setEnabled(false);
                resume_.start();
            }
            return;
        }
        QTcpSocket* socket = tls_ ? new QSslSocket : new QTcpSocket;
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            continue;
        }
        auto peer = socket->peerAddress();
        auto client = peer.toString();
        bool uncapped = std::any_of(limits_.uncapped.begin(), limits_.uncapped.end(),
                                    [&](const QString& p) { return QHostAddress(p) == peer; });
        auto& mine = perClient_[client];
        auto* connection =
            new HttpConnection(*this, socket, client, limits_.times, limits_.request);
        ++open_;
        ++mine;
        if (open_ > cap_) {
            connection->refuse({503, "too many connections; try again shortly"}, false);
        } else if (!uncapped && limits_.maxPerClient > 0 && mine > limits_.maxPerClient) {
            connection->refuse({503, "too many connections from one client"}, false);
        } else if (tls_) {
            auto* secure = static_cast<QSslSocket*>(socket);
            secure->setSslConfiguration(*tls_);
            secure->startServerEncryption();
        }
    }
}

bool HttpFront::reserve(std::size_t bytes) {
    if (held_ + bytes > limits_.maxHeld)
        return false;
    held_ += bytes;
    return true;
}

void HttpFront::closed(const QString& client) {
    --open_;
    auto found = perClient_.find(client);
    if (found != perClient_.end() && --found.value() <= 0)
        perClient_.erase(found);
    if (!trim_.isActive())
        trim_.start();
}

} // namespace helperservice
