// Changing a queue the print service has. lpadmin -p QUEUE … sets up a new
// queue when it finds none by that name, so a queue deleted between the check
// and the press would come back as a new one pointing wherever the fix said.
#pragma once

#include "FixContext.h"
#include "Outcome.h"

#include <optional>
#include <string>
#include <vector>

namespace tonerwise::Fixes {

// A failure naming the queue unless lpadmin -p may be given it: the name does
// not begin with "-" (it would be read as an option) and the print service
// has such a queue now.
std::optional<Outcome> refuseUnchangeable(const Context& context, const std::string& queue);

// lpadmin -p QUEUE ARGUMENTS… on a queue the print service has now.
Outcome changeQueue(const Context& context, const std::string& queue,
                    const std::vector<std::string>& arguments, const std::string& success);

} // namespace tonerwise::Fixes
