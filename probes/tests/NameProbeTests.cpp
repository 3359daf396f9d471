#include "probes/NameProbe.h"
#include "tests/support/AvahiNetwork.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace tonerwise {
namespace {

using namespace std::chrono_literals;
using harness::AvahiNetwork;

// A private Avahi: the name it announces is found, with or without the root's
// dot, and one nobody announces is not, by the end of the lookup's time.
TEST(NameProbe, AvahiFindsWhatIsAnnouncedAndNothingElse) {
    AvahiNetwork network;
    network.publishAddress("tonerwise-probe.local", "127.0.0.1");
    network.environment().apply();
    for (const auto& [host, found] : std::initializer_list<std::pair<const char*, bool>>{
             {"tonerwise-probe.local", true},
             {"tonerwise-probe.local.", true},
             {"TONERWISE-PROBE.local", true},
             {"nobody-here.local", false},
         }) {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(NameProbe::avahiResolves(host, 2s), std::optional<bool>(found)) << host;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << host;
    }
}

// No Avahi to ask, or a bus that never answers: nothing is known, and the
// caller is not held much past the lookup's time. libdbus reads the bus
// address once per process, so each case is a test of its own.
enum class Unanswering { noBus, noDaemon, silentBus };

class AnAvahiThatCannotAnswer : public ::testing::TestWithParam<Unanswering> {};

TEST_P(AnAvahiThatCannotAnswer, SaysNothingInTime) {
    std::unique_ptr<AvahiNetwork> busOnly;
    std::unique_ptr<harness::SilentBus> silent;
    switch (GetParam()) {
    case Unanswering::noBus:
        harness::Environment{.set = {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus"}}}
            .apply();
        break;
    case Unanswering::noDaemon:
        busOnly = std::make_unique<AvahiNetwork>(AvahiNetwork::Daemon::absent);
        busOnly->environment().apply();
        break;
    case Unanswering::silentBus:
        silent = std::make_unique<harness::SilentBus>();
        silent->environment().apply();
        break;
    }
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NameProbe::avahiResolves("tonerwise-probe.local", 1s), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    if (silent)
        EXPECT_TRUE(silent->wasCalled()) << "the lookup never reached the bus";
}

std::string caseName(const ::testing::TestParamInfo<Unanswering>& info) {
    switch (info.param) {
    case Unanswering::noBus:
        return "NoBus";
    case Unanswering::noDaemon:
        return "NoDaemon";
    case Unanswering::silentBus:
        break;
    }
    return "SilentBus";
}

INSTANTIATE_TEST_SUITE_P(NameProbe, AnAvahiThatCannotAnswer,
                         ::testing::Values(Unanswering::noBus, Unanswering::noDaemon,
                                           Unanswering::silentBus),
                         caseName);

// What the hosts file names needs no name server.
TEST(NameProbe, TheSystemResolverFindsWhatTheHostsFileNames) {
    EXPECT_TRUE(NameProbe::systemResolves("localhost"));
}

} // namespace
} // namespace tonerwise
