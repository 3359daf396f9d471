/*
 * Gives each object a D-Bus connection of its own, closed when the object goes, and makes blocking
 * calls on it with a time limit. Qt keeps connections by name, so the names have to differ within
 * the process. Callers can first ask whether a service is offered, then call it, then tell a
 * missing answer from other errors.
 */
#include "PrivateBus.h"

#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantList>
#include <atomic>

namespace tonerwise {

namespace {

std::atomic<int> counter{0};

// libdbus reads a bus's address from the environment once per process; read
// here, it is this moment's.
QDBusConnection connect(QDBusConnection::BusType type, const QString& name) {
    const char* variable = type == QDBusConnection::SessionBus ? "DBUS_SESSION_BUS_ADDRESS"
                                                               : "DBUS_SYSTEM_BUS_ADDRESS";
    const QString address = qEnvironmentVariable(variable);
    // An unset or empty variable leaves the choice of address to Qt.
    return address.isEmpty() ? QDBusConnection::connectToBus(type, name)
                             : QDBusConnection::connectToBus(address, name);
}

} // namespace

// The shared counter makes the names differ even for equal prefixes, as in "tonerwise-installer-0"
// and "tonerwise-installer-1". With one name for two objects, the first destructor would close the
// connection of both. `connection_` is built from `name_`, so the class must declare `name_`
// first.
PrivateBus::PrivateBus(QDBusConnection::BusType type, const char* prefix)
    : name_(QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(counter.fetch_add(1))),
      connection_(connect(type, name_)) {}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(name_);
}

QDBusMessage PrivateBus::call(const QDBusMessage& message, std::chrono::milliseconds limit) {
    // The calling thread blocks until a reply comes or the limit runs out, which arrives as an
    // error reply that noAnswer recognises.
    QDBusPendingCall pending = connection_.asyncCall(message, int(limit.count()));
    pending.waitForFinished();
    return pending.reply();
}

bool PrivateBus::offers(const QString& service, std::chrono::milliseconds limit) {
    if (!connection_.isConnected())
        return false;
    auto ask = [&](const char* method, const QVariantList& arguments) {
        auto message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QLatin1String(method));
        message.setArguments(arguments);
        return call(message, limit);
    };
    // A running service saves the second question; otherwise each question has the full limit. A
    // reply without arguments reads as false here and as an empty list below.
    auto owned = ask("NameHasOwner", {service});
    if (owned.type() == QDBusMessage::ReplyMessage && owned.arguments().value(0).toBool())
        return true;
    auto startable = ask("ListActivatableNames", {});
    return startable.type() == QDBusMessage::ReplyMessage &&
           startable.arguments().value(0).toStringList().contains(service);
}

bool PrivateBus::noAnswer(const QDBusMessage& reply) {
    return reply.type() == QDBusMessage::ErrorMessage &&
           (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.Timeout"));
}

} // namespace tonerwise
