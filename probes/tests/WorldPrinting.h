// Readable failure messages for the world's values.
#pragma once

#include "rules/World.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tonerwise {

// GoogleTest finds these overloads by argument-dependent lookup, so they must stay in the
// namespace of the types they print.
inline void PrintTo(const StateReason& reason, std::ostream* out) {
    *out << reason.raw;
}

inline void PrintTo(const Marker& marker, std::ostream* out) {
    *out << "{" << marker.name << ", " << marker.colorHex << ", ";
    // A missing level is spelled out, so a failure message can't confuse it with a level of 0.
    if (marker.level)
        *out << *marker.level;
    else
        *out << "no level";
    *out << "}";
}

inline void PrintTo(const Link& link, std::ostream* out) {
    *out << rawValue(link.kind) << (link.vpnActive ? " + VPN" : "");
}

// The last branch takes whatever the three tests before it leave, so a new alternative of
// Discovery would print as sawPrinter until it gets a branch.
inline void PrintTo(const Discovery& discovery, std::ostream* out) {
    if (auto* d = std::get_if<NotChecked>(&discovery))
        *out << "notChecked(" << d->reason << ")";
    else if (std::holds_alternative<SawNothing>(discovery))
        *out << "sawNothing";
    else if (auto* d = std::get_if<SawOthersNotPrinter>(&discovery))
        *out << "sawOthersNotPrinter(" << d->othersFound << ")";
    else
        *out << "sawPrinter";
}

// PrintToString leads back to the overloads above for the elements of reasons and markers.
inline void PrintTo(const Queue& q, std::ostream* out) {
    *out << "{" << q.name << ", \"" << q.displayName << "\", default " << q.isDefault << ", state "
         << rawValue(q.state) << ", reasons " << ::testing::PrintToString(q.reasons) << ", "
         << q.deviceURI << ", \"" << q.makeAndModel << "\", markers "
         << ::testing::PrintToString(q.markers) << ", " << q.pendingJobs << " jobs, oldest "
         << ::testing::PrintToString(q.oldestJobAge) << "}";
}

} // namespace tonerwise
