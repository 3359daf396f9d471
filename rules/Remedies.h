// The eight generic things to try when the checks find nothing they can fix.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace tonerwise {

struct Remedy {
    std::string id; // remembered when tried
    std::string title;
    std::string detail;

    bool operator==(const Remedy&) const = default;
};

namespace Remedies {

struct Position {
    int step = 1; // counted from 1
    int total = 0;
    bool operator==(const Position&) const = default;
};

// Cheapest and least disruptive first.
const std::vector<Remedy>& all();

// The first remedy in list order whose id is not in `tried`; none when all are.
const Remedy* next(const std::set<std::string>& tried);

// Its place in the list; a remedy that is not in it counts as step 1.
Position position(const Remedy& remedy);

} // namespace Remedies
} // namespace tonerwise
