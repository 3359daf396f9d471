// Readable failure messages for the world's values.
#pragma once

#include "rules/World.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tonerwise {

// GoogleTest finds PrintTo through the namespace of its argument, so these overloads belong beside
// the types they print.
inline void PrintTo(const StateReason& reason, std::ostream* out) {
    *out << reason.raw;
}

inline void PrintTo(const Marker& marker, std::ostream* out) {
    *out << "{" << marker.name << ", " << marker.colorHex << ", ";
    // A missing level is put in words, so that it cannot be taken for a level of 0.
    if (marker.level)
        *out << *marker.level;
    else
        *out << "no level";
    *out << "}";
}

// The VPN part is printed only when vpnActive holds; its absence means that it does not.
inline void PrintTo(const Link& link, std::ostream* out) {
    *out << rawValue(link.kind) << (link.vpnActive ? " + VPN" : "");
}

// Discovery is a variant: gtest prints it through its cases.
inline void PrintTo(const NotChecked& d, std::ostream* out) {
    *out << "notChecked(" << d.reason << ")";
}
// The parameter has no name because the type alone is the message.
inline void PrintTo(const SawNothing&, std::ostream* out) {
    *out << "sawNothing";
}
inline void PrintTo(const SawOthersNotPrinter& d, std::ostream* out) {
    *out << "sawOthersNotPrinter(" << d.othersFound << ")";
}
inline void PrintTo(const SawPrinter&, std::ostream* out) {
    *out << "sawPrinter";
}

// Reasons, markers and the job age go through PrintToString, which copes with containers and uses
// a PrintTo for their elements where there is one. Both texts in quotes show up even when empty.
inline void PrintTo(const Queue& q, std::ostream* out) {
    *out << "{" << q.name << ", \"" << q.displayName << "\", default " << q.isDefault << ", state "
         << rawValue(q.state) << ", reasons " << ::testing::PrintToString(q.reasons) << ", "
         << q.deviceURI << ", \"" << q.makeAndModel << "\", markers "
         << ::testing::PrintToString(q.markers) << ", " << q.pendingJobs << " jobs, oldest "
         << ::testing::PrintToString(q.oldestJobAge) << "}";
}

} // namespace tonerwise
