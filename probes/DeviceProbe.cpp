/*
 * Chooses a presence check by the form of the URI; USB is tested first, so a usb URI never reaches
 * the network check.
 */
#include "DeviceProbe.h"

#include "AddressProbe.h"
#include "UsbProbe.h"
#include "rules/DeviceURI.h"

namespace tonerwise::DeviceProbe {

std::optional<bool> found(std::string_view deviceURI, const std::filesystem::path& usbDevices) {
    if (DeviceURI::isUsb(deviceURI))
        return UsbProbe::attached(deviceURI, usbDevices);
    if (auto at = DeviceURI::endpoint(deviceURI))
        return AddressProbe::answers(*at);
    return std::nullopt;
}

} // namespace tonerwise::DeviceProbe
