#include "UsbProbe.h"

#include "PercentEncoding.h"
#include "rules/DeviceURI.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace tonerwise::UsbProbe {

namespace {

// Compared as text, so the leading zero matters.
constexpr std::string_view printerClass = "07";

// The strings a device reports are short; anything longer is not one.
constexpr std::size_t longestAttribute = 256;

struct Wanted {
    std::string make;
    std::string model;
    std::optional<std::string> serial;
};

std::string folded(std::string_view text) {
    auto begin = text.find_first_not_of(" \t\r\n");
    auto end = text.find_last_not_of(" \t\r\n");
    // Text of blanks alone has no first character to keep; without this test substr would throw on
    // npos.
    std::string out(begin == std::string_view::npos ? "" : text.substr(begin, end - begin + 1));
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string decodedPart(std::string_view part) {
    return folded(PercentEncoding::decoded(part).value_or(std::string(part)));
}

// usb://MAKE/MODEL?serial=SERIAL&interface=N, as the print service writes it.
std::optional<Wanted> wanted(std::string_view uri) {
    if (!DeviceURI::isUsb(uri))
        return std::nullopt;
    auto path = uri.substr(std::string_view("usb://").size());
    // The query goes first, so that a slash inside it is not taken for the one between make and
    // model.
    path = path.substr(0, path.find('?'));
    auto slash = path.find('/');
    Wanted out{.make = decodedPart(path.substr(0, slash)),
               .model = slash == std::string_view::npos ? "" : decodedPart(path.substr(slash + 1))};
    if (auto serial = DeviceURI::parameter(uri, "serial"); serial && !serial->empty())
        out.serial = decodedPart(*serial);
    return out;
}

// None means the file could not be opened; a file that is there but blank gives an empty string.
std::optional<std::string> attribute(const std::filesystem::path& folder, const char* name) {
    std::ifstream file(folder / name);
    if (!file)
        return std::nullopt;
    std::string text(longestAttribute, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A shorter file ends the read early, so gcount tells how much of the buffer is text.
    text.resize(static_cast<std::size_t>(file.gcount()));
    return folded(text);
}

// The print service writes "HP" where the device says "Hewlett-Packard".
bool sameMake(const std::string& ours, const std::string& device) {
    return ours == device || (ours == "hp" && device == "hewlett-packard");
}

bool matches(const Wanted& want, const std::filesystem::path& device) {
    auto serial = attribute(device, "serial");
    // When both serials are known they alone decide: a second printer of the same make and model
    // is no match.
    if (want.serial && serial && !serial->empty())
        return *serial == *want.serial;
    auto make = attribute(device, "manufacturer");
    auto model = attribute(device, "product");
    return make && model && sameMake(want.make, *make) && *model == want.model;
}

} // namespace

bool attached(std::string_view deviceURI, const std::filesystem::path& devices) {
    auto want = wanted(deviceURI);
    if (!want)
        return false;
    std::error_code error;
    std::filesystem::directory_iterator entries(devices, error);
    if (error)
        return false;
    for (const auto& entry : entries) {
        // Interfaces are named after their device: "1-1.4:1.0" belongs to "1-1.4".
        std::string name = entry.path().filename().string();
        // An entry without a colon is a device, not an interface. An unreadable class is none,
        // which also differs from printerClass and skips the entry.
        auto colon = name.find(':');
        if (colon == std::string::npos ||
            attribute(entry.path(), "bInterfaceClass") != printerClass)
            continue;
        if (matches(*want, devices / name.substr(0, colon)))
            return true;
    }
    return false;
}

} // namespace tonerwise::UsbProbe
