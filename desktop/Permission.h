// What a fix does when a print tool is refused for lack of rights: the same
// change is asked of cups-pk-helper, where polkit decides and the desktop can
// ask for an administrator's password. The tools run first, so an account the
// print service lets through is never asked anything.
#pragma once

#include "Fixes.h"
#include "Mechanism.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tonerwise::Permission {

// The tool runner `run`, and when it answers that this account may not,
// cups-pk-helper instead where it can do what the tool would have. Once the
// user dismisses the password question, the fix's later refused tools are not
// asked about again.
Fixes::ToolRunner orAsk(Fixes::ToolRunner run, std::chrono::milliseconds limit);

// The calls that do what the tool at `path` with `arguments` does; none when
// only the tool can (the test page, a user's own default).
std::optional<std::vector<Mechanism::Call>> callsFor(const std::string& path,
                                                     const std::vector<std::string>& arguments);

} // namespace tonerwise::Permission
