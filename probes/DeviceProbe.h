// Whether the device a queue prints to is there now.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tonerwise::DeviceProbe {

// For a usb:// URI, whether a matching printer is attached (USB devices
// listed under `usbDevices`); for a URI naming an address or a plain host,
// whether a TCP connection opens there in time; none for any other URI.
std::optional<bool> found(std::string_view deviceURI, const std::filesystem::path& usbDevices);

} // namespace tonerwise::DeviceProbe
