/*
 * Looks through a folder like /proc for a process with the given command name, ending at the first
 * match or when the folder can't be listed.
 */
#include "Daemons.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

namespace tonerwise::Daemons {

bool running(std::string_view name, const std::filesystem::path& processes) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(processes, error), end; !error && it != end;
         it.increment(error)) {
        const std::string pid = it->path().filename().string();
        // Processes are the entries named in digits alone; others, such as "self", are skipped.
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c));
            }))
            continue;
        std::ifstream comm(it->path() / "comm");
        std::string command;
        if (std::getline(comm, command) && command == name)
            return true;
    }
    return false;
}

} // namespace tonerwise::Daemons
