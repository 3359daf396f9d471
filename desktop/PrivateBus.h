// A private connection to a message bus for one fix: the bus address is read
// afresh each time, and nothing lingers once the fix is done.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <chrono>

namespace tonerwise {

class PrivateBus {
  public:
    // `prefix` names the connection inside Qt, with a number of its own.
    PrivateBus(QDBusConnection::BusType type, const char* prefix);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    QDBusConnection& connection() { return connection_; }
    QString uniqueName() const { return connection_.baseService(); }

    // The reply, or the error message of a call that failed or outlasted
    // `limit` (then NoReply).
    QDBusMessage call(const QDBusMessage& message, std::chrono::milliseconds limit);

    // Whether `service` is on the bus, running or startable there; asking
    // never starts it.
    bool offers(const QString& service, std::chrono::milliseconds limit);

    // Whether the reply says no answer came in time.
    static bool noAnswer(const QDBusMessage& reply);

  private:
    QString name_;
    QDBusConnection connection_;
};

} // namespace tonerwise
