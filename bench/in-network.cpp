// in-network COMMAND...: runs COMMAND inside a private network namespace whose
// own avahi-daemon announces the printer "Office Laser" (_ipp._tcp), with the
// caller's environment (e.g. CUPS_SERVER) and that daemon's bus. Exits with
// COMMAND's status; its output is passed through.
#include "tests/support/AvahiNetwork.h"

#include <exception>
#include <iostream>

using namespace tonerwise::harness;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: in-network COMMAND...\n";
        return 2;
    }
    try {
        AvahiNetwork network;
        network.publish({{"Office Laser", "_ipp._tcp"}});
        auto finished = runToEnd(network.inside({argv + 1, argv + argc}), network.environment());
        std::cout << finished.output;
        return finished.status;
    } catch (const std::exception& error) {
        std::cerr << "in-network: " << error.what() << '\n';
        return 1;
    }
}
