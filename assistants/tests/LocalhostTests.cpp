#include "assistants/CloudHelper.h"
#include "assistants/LocalHelper.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/AwaitHere.h"
#include "tests/support/FakeService.h"
#include "tests/support/HelperPrinting.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TemporaryInfo.h"

#include <QCoroTask>
#include <QHostInfo>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tonerwise {
namespace {

using nlohmann::json;
using testing::FakeService;
using testing::TemporaryInfo;

constexpr const char* insideNamespace = "TONERWISE_INSIDE_LOCALHOST_ELSEWHERE";

// In a network namespace whose hosts file names "localhost" as an address
// elsewhere (192.0.2.1, which nothing there can reach), both assistants still
// reach the server listening on this computer's loopback address.
TEST(Localhost, IsTheLoopbackAddressWhateverTheResolverSays) {
    if (!std::getenv(insideNamespace)) {
        harness::NetworkNamespace network;
        auto folder = harness::makeTemporaryFolder("tonerwise-hosts-XXXXXX");
        std::ofstream(folder / "hosts") << "192.0.2.1 localhost\n";
        auto self = std::filesystem::read_symlink("/proc/self/exe").string();
        // "ip netns exec" gives the command a mount namespace of its own.
        auto run =
            harness::runToEnd(network.inside({"sh", "-c",
                                              "mount --bind \"$1\" /etc/hosts && exec \"$2\" "
                                              "--gtest_filter=Localhost.*",
                                              "sh", (folder / "hosts").string(), self}),
                              harness::Environment{.set = {{insideNamespace, "1"}}});
        std::filesystem::remove_all(folder);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        return;
    }
    // The resolver here does send "localhost" elsewhere.
    auto looked = QHostInfo::fromName("localhost").addresses();
    ASSERT_EQ(looked.size(), 1);
    ASSERT_EQ(looked[0].toString(), "192.0.2.1");

    FakeService service({"--answer", "POST", "/ask", "200", R"({"message":"Is it on?"})",
                         "--answer", "GET", "/v1/models", "200", R"({"data":[{"id":"tiny"}]})",
                         "--answer", "POST", "/v1/chat/completions", "200",
                         R"({"choices":[{"message":{"content":"Is it on?"}}]})"});
    TemporaryInfo info(json{{"TonerwiseHelperURL", service.url("/ask")},
                            {"TonerwiseLocalModelURL", service.url("/v1")}});
    const HelperOutcome answered = HelperReply{"Is it on?"};
    std::vector<HelperTurn> turns{{HelperTurn::Speaker::user, "Help"}};
    EXPECT_EQ(testing::awaitHere(CloudHelper(std::chrono::seconds(5)).reply(turns, {})), answered);
    EXPECT_EQ(testing::awaitHere(LocalHelper::awaitUnavailable()), std::nullopt);
    EXPECT_EQ(testing::awaitHere(LocalHelper().reply(turns, {})), answered);
}

} // namespace
} // namespace tonerwise
