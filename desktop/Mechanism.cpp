/*
 * Makes privileged print changes through a system bus service, asking polkit first so that a
 * dismissed question, a refusal and silence can be told apart. One bus connection serves both the
 * polkit check and the call, because polkit's answer is about that connection's unique name. Each
 * call is authorized and then performed before the next one starts, and the first that does not
 * succeed ends the run.
 */
#include "Mechanism.h"

#include "PrivateBus.h"
#include "Tools.h"
#include "rules/Overloaded.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <set>
#include <unistd.h>

namespace tonerwise::Mechanism {

using Fixes::Outcome;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* polkit = "org.freedesktop.PolicyKit1";
constexpr const char* polkitPath = "/org/freedesktop/PolicyKit1/Authority";
constexpr const char* polkitInterface = "org.freedesktop.PolicyKit1.Authority";

// polkit's subject: who is asking, here this process's own bus connection,
// which is also who the service asks polkit about.
struct Subject {
    QString kind;
    QVariantMap details;
};

// polkit's answer: let through, and the details ("polkit.dismissed").
struct Authorization {
    bool authorized = false;
    bool challenge = false;
    QMap<QString, QString> details;
};

} // namespace
} // namespace tonerwise::Mechanism

// Has to stand at global scope and ahead of the first QVariant::fromValue on these types, which is
// why the namespace is closed and reopened around it.
Q_DECLARE_METATYPE(tonerwise::Mechanism::Subject)
Q_DECLARE_METATYPE(tonerwise::Mechanism::Authorization)

namespace tonerwise::Mechanism {
namespace {

// The order of the fields is the wire format, a string and then a string-to-variant map; polkit
// rejects any other signature.
QDBusArgument& operator<<(QDBusArgument& argument, const Subject& subject) {
    argument.beginStructure();
    argument << subject.kind << subject.details;
    argument.endStructure();
    return argument;
}

// Nothing here reads a Subject back, but qDBusRegisterMetaType needs both directions.
const QDBusArgument& operator>>(const QDBusArgument& argument, Subject& subject) {
    argument.beginStructure();
    argument >> subject.kind >> subject.details;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Authorization& answer) {
    argument.beginStructure();
    argument << answer.authorized << answer.challenge << answer.details;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, Authorization& answer) {
    argument.beginStructure();
    argument >> answer.authorized >> answer.challenge >> answer.details;
    argument.endStructure();
    return argument;
}

// Must run before authorize builds a message, since Qt cannot marshal an unregistered type. The
// static makes it happen once, even when several threads arrive together.
void registerTypes() {
    static const bool registered = [] {
        qDBusRegisterMetaType<Subject>();
        qDBusRegisterMetaType<Authorization>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    (void)registered;
}

using Bus = PrivateBus;

bool noAnswer(const QDBusMessage& reply) {
    return PrivateBus::noAnswer(reply);
}

bool onTheBus(Bus& bus, std::chrono::milliseconds limit) {
    return bus.offers(QLatin1String(service), limit);
}

// Unanswered is kept apart from refused: carryOut reports the first as a failure without an
// answer, the second as a missing permission.
enum class Verdict { allowed, dismissed, refused, unanswered };

// Asks polkit about one action as the service will; only `mayAsk` lets it
// bring up the password question. A question left unanswered at the limit is
// withdrawn, so no dialog outlives the fix.
Verdict authorize(Bus& bus, const std::string& action, bool mayAsk,
                  std::chrono::milliseconds limit) {
    // Process id and counter make each cancellation id unique within this process: process 4242
    // uses "tonerwise-4242-0", then "tonerwise-4242-1". Atomic, because fixes may run on several
    // threads.
    static std::atomic<unsigned> checks{0};
    const QString cancellation =
        mayAsk ? QStringLiteral("tonerwise-%1-%2").arg(::getpid()).arg(checks.fetch_add(1))
               : QString();
    auto message = QDBusMessage::createMethodCall(QLatin1String(polkit), QLatin1String(polkitPath),
                                                  QLatin1String(polkitInterface),
                                                  QStringLiteral("CheckAuthorization"));
    Subject subject{QStringLiteral("system-bus-name"),
                    {{QStringLiteral("name"), bus.uniqueName()}}};
    constexpr unsigned allowUserInteraction = 1;
    message << QVariant::fromValue(subject)
            << QString::fromStdString(std::string(actionPrefix) + action)
            << QVariant::fromValue(QMap<QString, QString>())
            << static_cast<unsigned>(mayAsk ? allowUserInteraction : 0) << cancellation;
    QDBusMessage reply = bus.call(message, limit);
    if (noAnswer(reply)) {
        // Without a question the cancellation id was empty, so there is nothing to withdraw.
        if (mayAsk) {
            auto withdraw = QDBusMessage::createMethodCall(
                QLatin1String(polkit), QLatin1String(polkitPath), QLatin1String(polkitInterface),
                QStringLiteral("CancelCheckAuthorization"));
            withdraw << cancellation;
            // The reply is ignored; the short limit keeps an unresponsive polkit from holding the
            // caller up much longer.
            bus.call(withdraw, std::chrono::seconds(2));
        }
        return Verdict::unanswered;
    }
    // An error from polkit counts as a refusal, so nothing goes ahead without a clear yes.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Verdict::refused;
    Authorization answer;
    // A structure arrives still marshalled, so it is unpacked by the operator above.
    reply.arguments().first().value<QDBusArgument>() >> answer;
    if (answer.authorized)
        return Verdict::allowed;
    return answer.details.value(QStringLiteral("polkit.dismissed")) == QLatin1String("true")
               ? Verdict::dismissed
               : Verdict::refused;
}

// The service checks the actions in turn and asks only at the last.
Verdict authorize(Bus& bus, const std::vector<std::string>& actions,
                  std::chrono::milliseconds limit) {
    // With actions A and B, A is checked silently: if allowed, B is not looked at; if refused, B
    // is checked with the question permitted and its verdict stands. Silence at A ends the loop,
    // rather than waiting out the limit again.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        bool last = i + 1 == actions.size();
        Verdict verdict = authorize(bus, actions[i], last, limit);
        if (verdict == Verdict::allowed || last || verdict == Verdict::unanswered)
            return verdict;
    }
    // Reached only when the list of actions is empty.
    return Verdict::refused;
}

// The variant's type decides the D-Bus type sent, so each alternative must map to exactly what the
// service's method expects: string, boolean, 32-bit integer or list of strings.
QVariant asVariant(const Argument& argument) {
    return std::visit(
        Overloaded{
            [](const std::string& text) { return QVariant(QString::fromStdString(text)); },
            [](bool value) { return QVariant(value); },
            [](int value) { return QVariant(value); },
            [](const std::vector<std::string>& texts) {
                QStringList list;
                for (const auto& text : texts)
                    list << QString::fromStdString(text);
                return QVariant(list);
            },
        },
        argument);
}

// The service's own answer: an empty text when the print service did it,
// else the print service's error; a refusal of its own is an error reply.
std::optional<Outcome> perform(Bus& bus, const Call& call, std::chrono::milliseconds limit) {
    // The service's bus name doubles as its interface name.
    auto message =
        QDBusMessage::createMethodCall(QLatin1String(service), QStringLiteral("/"),
                                       QLatin1String(service), QString::fromStdString(call.method));
    for (const auto& argument : call.arguments)
        message << asVariant(argument);
    QDBusMessage reply = bus.call(message, limit);
    if (noAnswer(reply))
        return Outcome::failed(Tools::noAnswer);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // Told apart from other errors so that the caller sees a lack of rights, not a failed
        // change.
        if (reply.errorName() == QLatin1String("org.opensuse.CupsPkHelper.Mechanism.NotPrivileged"))
            return Outcome::notPermitted();
        return Outcome::failed(
            (call.method + ": " +
             (reply.errorName() + QLatin1String(": ") + reply.errorMessage()).toStdString()));
    }
    // value(0) yields an empty text when the reply carries no arguments, which then counts as
    // success.
    QString error = reply.arguments().value(0).toString();
    if (!error.isEmpty())
        return Outcome::failed(call.method + ": " + error.toStdString());
    return std::nullopt;
}

} // namespace

bool available(std::chrono::milliseconds limit) {
    Bus bus(QDBusConnection::SystemBus, "tonerwise-mechanism");
    return onTheBus(bus, limit);
}

// None means the service is not on the bus and nothing was tried, so the caller can still choose
// another way. The limit applies to each bus request separately, not to the whole run.
std::optional<Outcome> carryOut(const std::vector<Call>& calls, const std::string& success,
                                std::chrono::milliseconds limit) {
    registerTypes();
    Bus bus(QDBusConnection::SystemBus, "tonerwise-mechanism");
    if (!onTheBus(bus, limit))
        return std::nullopt;
    // Keyed by the whole list of actions, so several calls needing the same list raise at most one
    // question; a list that merely overlaps is checked anew.
    std::set<std::vector<std::string>> allowed;
    for (const auto& call : calls) {
        if (!allowed.contains(call.actions)) {
            switch (authorize(bus, call.actions, limit)) {
            case Verdict::allowed:
                allowed.insert(call.actions);
                break;
            case Verdict::dismissed:
                return Outcome::cancelled();
            case Verdict::refused:
                return Outcome::notPermitted();
            case Verdict::unanswered:
                return Outcome::failed(Tools::noAnswer);
            }
        }
        // Calls already performed are not undone when a later one fails, so the order of the calls
        // matters.
        if (auto failed = perform(bus, call, limit))
            return failed;
    }
    return Outcome::success(success);
}

} // namespace tonerwise::Mechanism
