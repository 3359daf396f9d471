// A device URI from the print service, and the printer's service name taken
// from it, matched against a name announced on the network. The input is the
// URI, then a NUL byte and the announced name.
#include "Require.h"
#include "probes/DiscoveryProbe.h"

#include <cstdint>
#include <string>

using namespace tonerwise;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    auto split = input.find('\0');
    std::string_view uri = input.substr(0, split);
    std::string announced(split == std::string_view::npos ? "" : input.substr(split + 1));

    auto name = DiscoveryProbe::serviceName(uri);
    if (!name) {
        DiscoveryProbe::judge(std::nullopt, {announced}, {});
        return 0;
    }
    require(uri.starts_with("dnssd://"), "only DNS-SD URIs name a service");
    require(name->size() <= uri.size(), "decoding never lengthens the name");
    if (name->find('%') == std::string::npos && uri.find('%') == std::string_view::npos)
        require(uri.substr(8).starts_with(*name + "."), "a name without escapes is cut out as is");

    require(DiscoveryProbe::judge(name, {*name}, {}) == Discovery{SawPrinter{}},
            "a printer announcing its own name is seen");
    auto verdict = DiscoveryProbe::judge(name, {announced}, {"TV"});
    require(verdict == Discovery{SawPrinter{}} || verdict == Discovery{SawOthersNotPrinter{2}},
            "another announced name counts as seen");
    return 0;
}
