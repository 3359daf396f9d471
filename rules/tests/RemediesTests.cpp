/*
 * Checks that the next remedy depends only on which ids were already tried, and that a remedy's
 * place in the list is counted from one.
 */
#include "rules/Remedies.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

TEST(Remedies, NextIsTheFirstUntriedInListOrder) {
    struct Case {
        std::set<std::string> tried;
        const char* next; // none when null
    };
    // An id that isn't in the list is ignored, and gaps are filled first: with "power-cycle" and
    // "paper" tried, "read-the-printer" between them comes next.
    for (const auto& [tried, next] : std::initializer_list<Case>{
             {{}, "power-cycle"},
             {{"power-cycle", "paper"}, "read-the-printer"},
             {{"no-such-remedy"}, "power-cycle"},
             {{"power-cycle", "read-the-printer", "paper", "cartridges", "unplug", "same-wifi",
               "re-add"},
              "restart-mac"},
             {{"restart-mac", "re-add", "same-wifi", "unplug", "cartridges", "paper",
               "read-the-printer", "power-cycle"},
              nullptr},
         }) {
        const Remedy* found = Remedies::next(tried);
        if (next)
            EXPECT_EQ(found ? found->id : "none", next);
        else
            EXPECT_EQ(found, nullptr);
    }
}

TEST(Remedies, PositionCountsFromOneOutOfEight) {
    const auto& all = Remedies::all();
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(Remedies::position(all.front()), (Remedies::Position{1, 8}));
    EXPECT_EQ(Remedies::position(all.back()), (Remedies::Position{8, 8}));
    EXPECT_EQ(all.back().id, "restart-mac");
    Remedy changed = all[2];
    changed.title = "Something else";
    EXPECT_EQ(changed.id, "paper");
    // The id is still "paper", which would give 3, but a copy with another title isn't matched by
    // id; what isn't found reports position 1.
    EXPECT_EQ(Remedies::position(changed), (Remedies::Position{1, 8}));
}

} // namespace
} // namespace tonerwise
