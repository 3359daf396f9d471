#include "QueueChange.h"

namespace tonerwise::Fixes {

namespace {

constexpr const char* lpadmin = "/usr/sbin/lpadmin";

} // namespace

std::optional<Outcome> refuseUnchangeable(const Context& context, const std::string& queue) {
    if (queue.starts_with('-'))
        return Outcome::failed(queue + ": not passed to " + lpadmin +
                               ", a queue name beginning with \"-\" would be read as an option");
    if (!context.setting(queue))
        return Outcome::failed(queue + ": no such queue on the print service");
    return std::nullopt;
}

Outcome changeQueue(const Context& context, const std::string& queue,
                    const std::vector<std::string>& arguments, const std::string& success) {
    if (auto refused = refuseUnchangeable(context, queue))
        return *refused;
    std::vector<std::string> all{"-p", queue};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return context.run(lpadmin, all, success);
}

} // namespace tonerwise::Fixes
