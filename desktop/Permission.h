// What a fix does when a print tool is refused for lack of rights: the same
// change is asked of cups-pk-helper, where polkit decides and the desktop can
// ask for an administrator's password. The tools run first, so an account the
// print service lets through is never asked anything.
#pragma once

#include "FixContext.h"
#include "Mechanism.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tonerwise::Permission {

// The context with its tool runner followed, when a tool answers that this
// account may not, by cups-pk-helper where it can do what the tool would have
// (reading jobs and setups through the context). It keeps nothing between
// tools: a fix of several steps stops at the first that was not carried out,
// so a dismissed question is not put again.
Fixes::Context orAsk(Fixes::Context context, std::chrono::milliseconds limit);

// The calls that do what the tool at `path` with `arguments` does; none when
// only the tool can (the test page, a user's own default, a setup anew).
std::optional<std::vector<Mechanism::Call>> callsFor(const std::string& path,
                                                     const std::vector<std::string>& arguments,
                                                     const Fixes::Context& context);

} // namespace tonerwise::Permission
