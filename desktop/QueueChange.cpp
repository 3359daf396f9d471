/*
 * Puts a check before each lpadmin change to a queue: changeQueue runs the tool only when
 * refuseUnchangeable finds nothing against the name.
 */
#include "QueueChange.h"

#include "Tools.h"

namespace tonerwise::Fixes {

using Tools::lpadmin;

std::optional<Outcome> refuseUnchangeable(const Context& context, const std::string& queue) {
    if (auto refused = Tools::refuseOptionLike(lpadmin, queue))
        return refused;
    if (!context.setting(queue))
        return Outcome::failed(queue + ": no such queue on the print service");
    return std::nullopt;
}

Outcome changeQueue(const Context& context, const std::string& queue,
                    const std::vector<std::string>& arguments, const std::string& success) {
    if (auto refused = refuseUnchangeable(context, queue))
        return *refused;
    // The name follows -p directly and the caller's arguments come after: {"-E"} gives lpadmin -p
    // QUEUE -E.
    std::vector<std::string> all{"-p", queue};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return context.run(lpadmin, all, success);
}

} // namespace tonerwise::Fixes
