/*
 * Runs the fixes that point a queue at a network printer or set up a new one, with a recorder in
 * place of the tools, and compares the lpadmin command lines they would start. An address is
 * checked before any tool runs, so a refused one leaves the list of calls empty. For a new
 * printer, the name is first turned into a queue name that is not taken, then one call creates the
 * queue and a second makes it the default. That second call depends on the first having succeeded.
 */
#include "desktop/Fixes.h"
#include "desktop/NetworkFixes.h"
#include "desktop/tests/ToolRecorder.h"
#include "tests/support/CupsServer.h"
#include "tests/support/OutcomePrinting.h"

#include <gtest/gtest.h>

namespace tonerwise::Fixes {
namespace {

using Tools = testing::ToolRecorder;
using testing::Call;

// Giving a queue its new address takes one call, setting up a printer takes two, and their order
// counts. In "-x Büro (2nd floor)" the leading dash, each space, the ü and both brackets become
// one underscore each, giving "_x_B_ro__2nd_floor_".
TEST(NetworkFixes, RunLpadminWithTheAnnouncedAddress) {
    struct Case {
        Fix fix;
        std::vector<Call> calls;
        const char* message;
    };
    const char* uri = "dnssd://Office%20Laser._ipp._tcp.local/?uuid=0a1b-22";
    for (const auto& [fix, calls, message] : std::initializer_list<Case>{
             {Fix::useAddress("Office", uri),
              {{"/usr/sbin/lpadmin", {"-p", "Office", "-v", uri}}},
              "Found it. Try printing again."},
             {Fix::setUpPrinter("Office Laser", uri),
              {{"/usr/sbin/lpadmin", {"-p", "Office_Laser", "-E", "-v", uri, "-m", "everywhere"}},
               {"/usr/sbin/lpadmin", {"-d", "Office_Laser"}}},
              "It's set up. Try printing again."},
             {Fix::setUpPrinter("-x B\u00fcro (2nd floor)", "ipps://192.0.2.7/ipp/print"),
              {{"/usr/sbin/lpadmin",
                {"-p", "_x_B_ro__2nd_floor_", "-E", "-v", "ipps://192.0.2.7/ipp/print", "-m",
                 "everywhere"}},
               {"/usr/sbin/lpadmin", {"-d", "_x_B_ro__2nd_floor_"}}},
              "It's set up. Try printing again."},
             // A name the fix cleans is no reason to refuse it.
             {Fix::setUpPrinter("Office\nYour printer is working.", "ipp://192.0.2.7/"),
              {{"/usr/sbin/lpadmin",
                {"-p", "Office_Your_printer_is_working_", "-E", "-v", "ipp://192.0.2.7/", "-m",
                 "everywhere"}},
               {"/usr/sbin/lpadmin", {"-d", "Office_Your_printer_is_working_"}}},
              "It's set up. Try printing again."},
         }) {
        Tools tools;
        auto context = tools.context();
        // The queue is there; where it printed before is not known, so
        // nothing is offered back.
        context.setting = [](const std::string&) { return PrinterAnswer::Setting{}; };
        EXPECT_EQ(Fixes::apply(fix, context), Outcome::success(message)) << fix.label();
        EXPECT_EQ(tools.calls, calls) << fix.label();
    }
}

TEST(NetworkFixes, AFailedSetUpMakesNothingTheDefault) {
    for (const Outcome& refused :
         {Outcome::notPermitted(), Outcome::failed("lpadmin: Unable to connect")}) {
        Tools tools;
        // The refusal answers the call that creates the queue. A second recorded call would be the
        // "-d" one, naming a default queue that was not created.
        tools.answers = {refused};
        EXPECT_EQ(
            Fixes::apply(Fix::setUpPrinter("Office", "ipp://192.0.2.7/ipp/print"), tools.context()),
            refused);
        EXPECT_EQ(tools.calls.size(), 1u);
    }
}

// What came from the network never reaches a tool unless it is a printer's address.
TEST(NetworkFixes, RefuseWhatIsNotAPrintersAddress) {
    // Refused here are other schemes, an upper-case scheme, a scheme with nothing after it, and
    // control characters such as newline, tab and DEL.
    for (const std::string uri : std::vector<std::string>{
             "file:///etc/passwd", "-E", "socket://192.0.2.7", "ipp://192.0.2.7/\n-x", "dnssd://",
             "", "IPP://x", "ipp://x\x7f", "dnssd://a\tb._ipp._tcp.local/"}) {
        for (const Fix& fix : {Fix::useAddress("Office", uri), Fix::setUpPrinter("Office", uri)}) {
            Tools tools;
            auto outcome = Fixes::apply(fix, tools.context());
            EXPECT_EQ(outcome, Outcome::failed(uri + ": not passed to /usr/sbin/lpadmin, not the "
                                                     "address of a printer on the network"))
                << uri;
            EXPECT_TRUE(tools.calls.empty()) << uri;
        }
    }
    // Now the address is good and the queue name is at fault. This fix names an existing queue, so
    // "-x" is refused rather than cleaned as it is for a new printer.
    Tools tools;
    EXPECT_TRUE(Fixes::apply(Fix::useAddress("-x", "ipp://192.0.2.7/"), tools.context())
                    .is<Outcome::Failed>());
    EXPECT_TRUE(tools.calls.empty());
}

TEST(NetworkFixes, QueueNamesKeepClearOfTakenOnes) {
    struct Case {
        std::string name;
        std::set<std::string> taken;
        std::string queue;
    };
    // Taken names are compared without regard to case, and numbering starts at 2. Replacement goes
    // by character, not by byte: é, the space and the printer sign give three underscores. The
    // name with a NUL needs its length spelled out, or the string would end at "Nul".
    for (const auto& [name, taken, queue] : std::initializer_list<Case>{
             {"Office Laser", {}, "Office_Laser"},
             {"Office Laser", {"office_laser"}, "Office_Laser_2"},
             {"Office Laser", {"Office_Laser", "Office_Laser_2"}, "Office_Laser_3"},
             {"Caf\u00e9 \U0001F5A8", {}, "Caf___"},
             {"a-b_c.d@e", {}, "a-b_c_d_e"},
             {std::string(200, 'x'), {}, std::string(120, 'x')},
             // Never an option, never empty.
             {"-d", {}, "_d"},
             {"--help", {}, "_-help"},
             {"-", {}, "_"},
             {"", {}, "Printer"},
             {"", {"printer"}, "Printer_2"},
             {std::string("Nul\0x", 5), {}, "Nul_x"},
         })
        EXPECT_EQ(detail::queueNameFor(name, taken), queue) << name;
}

// The print service's own queues are taken; with none answering, nothing is.
TEST(NetworkFixes, SetUpAvoidsAQueueThatIsThere) {
    harness::CupsServer cups({{.name = "Office_Laser"}});
    cups.useInThisProcess();
    Tools tools;
    Fixes::apply(Fix::setUpPrinter("Office Laser", "ipp://192.0.2.7/ipp/print"), tools.context());
    // Stops here if a call is missing, since the next line indexes the second one.
    ASSERT_EQ(tools.calls.size(), 2u);
    EXPECT_EQ(tools.calls[1].arguments, (std::vector<std::string>{"-d", "Office_Laser_2"}));
}

} // namespace
} // namespace tonerwise::Fixes
