/*
 * Finds the information file and looks up one text value in it. Each lookup works out the path and
 * parses the file again, so nothing is cached, and every failure along the way ends as an empty
 * optional.
 */
#include "AppInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tonerwise::AppInfo {

namespace {
constexpr const char* fileName = "tonerwise-info.json";

std::filesystem::path executableFolder() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : exe.parent_path();
}
} // namespace

std::string path() {
    // A variable that is set but empty counts as unset. A chosen path is returned without checking
    // that it exists.
    if (const char* chosen = std::getenv("TONERWISE_INFO"); chosen && *chosen)
        return chosen;
    auto folder = executableFolder();
    std::error_code error;
    if (auto beside = folder / fileName; std::filesystem::is_regular_file(beside, error))
        return beside.string();
    // For an executable in /opt/t/bin this gives /opt/t/share/tonerwise/tonerwise-info.json.
    return (folder.parent_path() / "share" / "tonerwise" / fileName).string();
}

std::optional<std::string> string(std::string_view key) {
    std::ifstream in(path(), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    auto info = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    // With exceptions off, malformed text parses to a discarded value, which is no object and so
    // ends here too.
    if (!info.is_object())
        return std::nullopt;
    auto found = info.find(key);
    if (found == info.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

} // namespace tonerwise::AppInfo
