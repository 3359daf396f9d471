// The application's information file: a JSON object shipped beside the
// program, read afresh on every call. TONERWISE_INFO may name another file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tonerwise::AppInfo {

// The keys the program reads; several parts share some of them.
inline constexpr const char* versionKey = "CFBundleShortVersionString";
inline constexpr const char* supportEmailKey = "TonerwiseSupportEmail";
inline constexpr const char* helperURLKey = "TonerwiseHelperURL";
inline constexpr const char* softwareUpdateURLKey = "TonerwiseSoftwareUpdateURL";
inline constexpr const char* localNetworkURLKey = "TonerwiseLocalNetworkURL";
inline constexpr const char* nameLookupURLKey = "TonerwiseNameLookupURL";
inline constexpr const char* localModelURLKey = "TonerwiseLocalModelURL";
inline constexpr const char* localModelNameKey = "TonerwiseLocalModelName";
inline constexpr const char* localModelHelpURLKey = "TonerwiseLocalModelHelpURL";

// The text under `key`; none when the file, the key or a text value is missing.
std::optional<std::string> string(std::string_view key);

// Where the file was looked for last: the environment's choice, else the
// folder of the executable, else <prefix>/share/tonerwise.
std::string path();

} // namespace tonerwise::AppInfo
