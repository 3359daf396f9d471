#include "PrintService.h"

#include "catalogue/Catalogue.h"

namespace tonerwise::Rules::families {

// Nothing else can be judged while the print service itself is away: not even
// whether any printer is set up.
std::vector<Finding> printService(const PrinterWorld& world) {
    if (!world.printServiceUnanswered)
        return {};
    return {
        {.id = "print-service-down",
         .severity = Severity::blocking,
         .confidence = Confidence::certain,
         .glyph = Glyph::printer,
         .headline = Catalogue::tr("The printing part of this computer isn't running"),
         .detail = Catalogue::tr(
             "Nothing can print until it's back. Restarting the computer usually starts it again; "
             "if it doesn't, whoever looks after this computer can switch it back on."),
         .evidence = {*world.printServiceUnanswered},
         .fix = Fix::lookAgain()}};
}

} // namespace tonerwise::Rules::families
