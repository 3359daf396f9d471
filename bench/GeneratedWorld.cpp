/*
 * Builds a printer world of the size asked for, deriving each queue from its index alone.
 * Remainders by different numbers choose the name, state, reasons, address and supplies, so these
 * features fall together in many combinations instead of repeating in step. The recording is the
 * same world passed through the encoder.
 */
#include "GeneratedWorld.h"

#include "rules/Recording.h"

#include <array>
#include <string>
#include <string_view>

namespace tonerwise::bench {

namespace {

constexpr std::array<std::string_view, 8> models{
    "HP LaserJet Pro M404dn", "Canon PIXMA TS5350",    "Brother HL-L2350DW series",
    "EPSON ET-2850 Series",   "Generic PCL 6 Printer", "Xerox VersaLink C405",
    "Local Raw Printer",      "Lexmark MS431dn",
};

// One fault per kind the rules know, and some they don't.
constexpr std::array<std::string_view, 9> reasonLists{
    "",
    "media-empty-error",
    "toner-low-warning",
    "paused",
    "offline-report,cover-open-error",
    "",
    "marker-supply-low-warning",
    "media-jam-error,door-open-warning",
    "connecting-to-device",
};

std::string deviceURI(std::size_t at) {
    std::string n = std::to_string(at);
    switch (at % 4) {
    case 0:
        return "dnssd://Printer%20" + n + "._ipp._tcp.local./?uuid=" + n;
    case 1:
        // Both numbers stay below 250 and so fit an address: index 501 gives 501 / 250 = 2 and 501
        // % 250 = 1, hence 10.0.2.1.
        return "ipp://10.0." + std::to_string(at / 250 % 250) + "." + std::to_string(at % 250) +
               "/ipp/print";
    case 2:
        return "usb://Maker/Model?serial=" + n;
    default:
        return "socket://printer-" + n + ".local:9100";
    }
}

std::vector<StateReason> reasons(std::size_t at) {
    std::vector<StateReason> result;
    std::string_view list = reasonLists[at % reasonLists.size()];
    while (!list.empty()) {
        // For "offline-report,cover-open-error" the comma is at 14, so the first round takes 14
        // characters and leaves the rest from 15. Without a comma, substr takes all that is left.
        auto comma = list.find(',');
        result.emplace_back(std::string(list.substr(0, comma)));
        // The check for npos is needed: npos + 1 wraps round to 0, the list would stay as it was
        // and the loop would not end.
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return result;
}

std::vector<Marker> markers(std::size_t at) {
    switch (at % 3) {
    case 0:
        return {{"Black Toner", "#000000", std::int64_t(at % 100)}};
    // One set covers a low level, a negative one, an ordinary one and a missing one.
    case 1:
        return {{"Black", "#000000", 4},
                {"Cyan", "#00FFFF", -1},
                {"Magenta", "#FF00FF", 60},
                {"Yellow", "#FFFF00", std::nullopt}};
    default:
        return {};
    }
}

} // namespace

PrinterWorld generatedWorld(std::size_t count) {
    PrinterWorld world{.discovery = SawOthersNotPrinter{3}, .link = {LinkKind::wifi, false}};
    world.queues.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        std::string n = std::to_string(at);
        // The default is at count / 2, so 5 of 10; a count of 0 gives no queues and no default.
        // Queue 7 takes the address of queue 6, and since the remainder 7 needs an index of at
        // least 7, at - 1 can't wrap.
        Queue q{.name = "Printer_" + n,
                .displayName = at % 5 == 0 ? "" : "Printer " + n,
                .isDefault = at == count / 2,
                .state = at % 7 == 0   ? QueueState::stopped
                         : at % 7 == 1 ? QueueState::processing
                                       : QueueState::idle,
                .reasons = reasons(at),
                // Every eighth queue is a second listing of the one before it.
                .deviceURI = at % 8 == 7 ? deviceURI(at - 1) : deviceURI(at),
                .makeAndModel = std::string(models[at % models.size()]),
                .markers = markers(at)};
        if (at % 6 == 0) {
            q.pendingJobs = std::int64_t(at % 4 + 1);
            q.oldestJobAge = double(at % 3) * 86400.0 + 95.5;
        }
        world.queues.push_back(std::move(q));
    }
    return world;
}

std::string generatedRecording(std::size_t queues) {
    // The result is dereferenced at once, so generatedWorld must stick to worlds that encode can
    // write.
    return *Recording::encode(generatedWorld(queues));
}

} // namespace tonerwise::bench
