/*
 * Turns raw numbers and words into the world's enums and back, splits state reasons into kind and
 * severity, and picks the default queue. The enums written as words each have one table that
 * serves both directions through nameIn and valueIn, so reading and writing can't drift apart.
 */
#include "World.h"

#include <algorithm>
#include <array>

namespace tonerwise {

// Casting an unlisted number such as 6 would give a QueueState that is none of its enumerators, so
// each value is checked here. A new state needs a case of its own; rawValue needs no change.
std::optional<QueueState> queueStateFromRaw(std::int64_t raw) {
    switch (raw) {
    case 3:
        return QueueState::idle;
    case 4:
        return QueueState::processing;
    case 5:
        return QueueState::stopped;
    default:
        return std::nullopt;
    }
}

std::int64_t rawValue(QueueState state) {
    return static_cast<std::int64_t>(state);
}

namespace {
constexpr std::array<std::pair<ReasonSeverity, std::string_view>, 3> severityNames{{
    {ReasonSeverity::report, "report"},
    {ReasonSeverity::warning, "warning"},
    {ReasonSeverity::error, "error"},
}};

constexpr std::array<std::pair<LinkKind, std::string_view>, 3> linkKindNames{{
    {LinkKind::wifi, "wifi"},
    {LinkKind::ethernet, "ethernet"},
    {LinkKind::unknown, "unknown"},
}};

constexpr std::array<std::pair<FirewallKind, std::string_view>, 2> firewallKindNames{{
    {FirewallKind::firewalld, "firewalld"},
    {FirewallKind::ufw, "ufw"},
}};

// An enumerator with no row in its table comes out as empty text, which valueIn would not read
// back. The views point at string literals, so they never dangle.
template <class Table, class Value> std::string_view nameIn(const Table& table, Value value) {
    for (const auto& [v, name] : table)
        if (v == value)
            return name;
    return {};
}

// Names must match exactly, letter case included: "WiFi" gives nullopt.
template <class Table>
auto valueIn(const Table& table, std::string_view raw)
    -> std::optional<typename Table::value_type::first_type> {
    for (const auto& [v, name] : table)
        if (name == raw)
            return v;
    return std::nullopt;
}
} // namespace

std::optional<ReasonSeverity> reasonSeverityFromRaw(std::string_view raw) {
    return valueIn(severityNames, raw);
}
std::string_view rawValue(ReasonSeverity severity) {
    return nameIn(severityNames, severity);
}

std::optional<LinkKind> linkKindFromRaw(std::string_view raw) {
    return valueIn(linkKindNames, raw);
}
std::string_view rawValue(LinkKind kind) {
    return nameIn(linkKindNames, kind);
}

std::optional<FirewallKind> firewallKindFromRaw(std::string_view raw) {
    return valueIn(firewallKindNames, raw);
}
std::string_view rawValue(FirewallKind kind) {
    return nameIn(firewallKindNames, kind);
}

// "media-empty-warning" becomes kind "media-empty" with severity warning; "paused" has no suffix,
// so it is kept whole as a report. The loop reads raw because keyword has already been moved from.
StateReason::StateReason(std::string keyword) : raw(std::move(keyword)) {
    for (auto severityTried :
         {ReasonSeverity::error, ReasonSeverity::warning, ReasonSeverity::report}) {
        std::string suffix(1, '-');
        suffix += rawValue(severityTried);
        if (raw.size() >= suffix.size() &&
            std::string_view(raw).substr(raw.size() - suffix.size()) == suffix) {
            kind = raw.substr(0, raw.size() - suffix.size());
            severity = severityTried;
            return;
        }
    }
    kind = raw;
    severity = ReasonSeverity::report;
}

StateReason StateReason::recorded(std::string kind, ReasonSeverity severity, std::string raw) {
    StateReason reason;
    reason.kind = std::move(kind);
    reason.severity = severity;
    reason.raw = std::move(raw);
    return reason;
}

// Severity plays no part: "media-empty" is found whether it was reported as "media-empty-warning"
// or "media-empty-error".
bool Queue::has(std::string_view wanted) const {
    return std::any_of(reasons.begin(), reasons.end(),
                       [&](const StateReason& r) { return r.kind == wanted; });
}

// The pointer leads into queues, so changing that vector can leave it dangling.
const Queue* PrinterWorld::defaultQueue() const {
    auto marked =
        std::find_if(queues.begin(), queues.end(), [](const Queue& q) { return q.isDefault; });
    if (marked != queues.end())
        return &*marked;
    return queues.empty() ? nullptr : &queues.front();
}

} // namespace tonerwise
