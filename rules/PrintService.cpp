#include "Families.h"

namespace tonerwise::Rules::families {

// Nothing else can be judged while the print service itself is away: not even
// whether any printer is set up.
std::vector<Finding> printService(const PrinterWorld& world) {
    if (!world.printService)
        return {};
    return {{"print-service-down",
             Severity::blocking,
             Confidence::certain,
             Glyph::printer,
             "The printing part of this computer isn't running",
             "Nothing can print until it's back. Restarting the computer usually starts it again; "
             "if it doesn't, whoever looks after this computer can switch it back on.",
             {*world.printService},
             Fix::lookAgain(),
             std::nullopt}};
}

} // namespace tonerwise::Rules::families
