// Whether a USB printer a queue prints to is attached, as the kernel lists
// USB devices under a folder like /sys/bus/usb/devices.
#pragma once

#include <filesystem>
#include <string_view>

namespace tonerwise::UsbProbe {

inline const std::filesystem::path devicesFolder = "/sys/bus/usb/devices";

// A printer (a device with an interface of class 7) that matches the usb://
// URI: by serial number when the URI and the device both have one, else by
// make and model against the device's manufacturer and product strings,
// letter case ignored. False for a URI that is not a usb:// one.
bool attached(std::string_view deviceURI, const std::filesystem::path& devices = devicesFolder);

} // namespace tonerwise::UsbProbe
