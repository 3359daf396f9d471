/*
 * Sets a queue's default paper to A4 or Letter through changeQueue, once the media name has passed
 * an exact check.
 */
#include "PaperFix.h"

#include "QueueChange.h"
#include "Tools.h"
#include "catalogue/Catalogue.h"
#include "rules/Paper.h"

namespace tonerwise::Fixes {

using Tools::lpadmin;

Outcome usePaper(const Context& context, const Fix::UsePaper& fix) {
    auto size = Rules::paperSize(fix.media);
    // Being read as a known size isn't enough: the text must equal the name the rules give for
    // that size before it joins an lpadmin argument.
    if (!size || fix.media != Rules::mediaName(*size))
        return Outcome::failed(fix.media + ": not passed to " + lpadmin +
                               ", not the A4 or Letter media name");
    return changeQueue(context, fix.queue, {"-o", "media-default=" + fix.media},
                       *size == Rules::PaperSize::a4
                           ? Catalogue::tr("Your printer is set up for A4 paper now.")
                           : Catalogue::tr("Your printer is set up for Letter paper now."));
}

} // namespace tonerwise::Fixes
