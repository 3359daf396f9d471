#include "CommandLineMode.h"

namespace tonerwise::CommandLineMode {

bool run(const std::vector<std::string>&) {
    return false;
}

} // namespace tonerwise::CommandLineMode
