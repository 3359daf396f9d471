/*
 * Asks the desktop's installer on the session bus to install packages by name and turns its reply
 * into one outcome. It first finds out whether the service is running or startable, then makes a
 * single blocking call, then sorts the reply: no answer in time, success, known errors, and last a
 * general failure. An empty optional means that nobody took the request, so the caller can try
 * another way.
 */
#include "PackageInstaller.h"

#include "PrivateBus.h"
#include "catalogue/Catalogue.h"

#include <QStringList>
#include <QVariantMap>

namespace tonerwise::PackageInstaller {

using Fixes::Outcome;

namespace {

// The time the bus gets to say whether an installer is there.
constexpr std::chrono::seconds busTime{5};

constexpr const char* desktopId = "org.tonerwise.Tonerwise";

// The installers name their errors after the older interface, some with a
// lower-case "k".
bool named(const QString& error, const char* last) {
    // The whole name has to match, whatever its case: "Cancelled" fits both
    // "org.freedesktop.PackageKit.Modify.Cancelled" and
    // "org.freedesktop.Packagekit.Modify2.Cancelled".
    return error.compare(QStringLiteral("org.freedesktop.PackageKit.Modify.") + QLatin1String(last),
                         Qt::CaseInsensitive) == 0 ||
           error.compare(QStringLiteral("org.freedesktop.PackageKit.Modify2.") +
                             QLatin1String(last),
                         Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<Outcome> install(const std::vector<std::string>& packages, const std::string& success,
                               std::chrono::milliseconds limit) {
    PrivateBus bus(QDBusConnection::SessionBus, "tonerwise-installer");
    // This uses the short bus time, not `limit`, which is meant for the user's answer and the
    // installation. With up to two questions of 5 seconds each, a silent bus costs 10 seconds at
    // most.
    if (!bus.offers(QLatin1String(service), busTime))
        return std::nullopt;
    QStringList names;
    for (const auto& package : packages)
        names << QString::fromStdString(package);
    auto message = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(objectPath),
                                                  QLatin1String(interface),
                                                  QStringLiteral("InstallPackageNames"));
    // Its own "finished" would only repeat what the window says next.
    message << names << QStringLiteral("hide-finished") << QLatin1String(desktopId)
            << QVariantMap();
    // Without this flag on the message, a service that needs authorization may refuse at once
    // instead of asking the user.
    message.setInteractiveAuthorizationAllowed(true);
    QDBusMessage reply = bus.call(message, limit);
    // This has to come before the test for errors: a timeout is an error message too, and would
    // otherwise end as a failure while the installer may still be working.
    if (PrivateBus::noAnswer(reply))
        return Outcome::success(Catalogue::tr("The software installer is still open. Once it has "
                                              "finished, press \"Check again\"."));
    if (reply.type() != QDBusMessage::ErrorMessage)
        return Outcome::success(success);
    const QString error = reply.errorName();
    // Listed but not there after all, or without this interface: no
    // installer answered.
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")) ||
        error == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod") ||
        error == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface") ||
        error == QLatin1String("org.freedesktop.DBus.Error.UnknownObject"))
        return std::nullopt;
    if (named(error, "Cancelled"))
        return Outcome::cancelled();
    if (named(error, "Forbidden") ||
        error == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        return Outcome::notPermitted();
    return Outcome::failed("InstallPackageNames: " +
                           (error + QLatin1String(": ") + reply.errorMessage()).toStdString());
}

} // namespace tonerwise::PackageInstaller
