/*
 * Runs the whole rule set over small made-up worlds to pin down two situations: an implicitclass
 * queue that cups-browsed no longer serves, and a usb queue whose printer ipp-usb now offers on
 * this computer. The tests take a queue and announcements from the builders, change the fields a
 * case turns on, put them in a PrinterWorld and compare what diagnose gives as blocking and as
 * others. The builders return fresh values, so no test sees another's changes. Expected evidence
 * repeats the builders' strings word for word, so changing one means changing the other.
 */
#include "rules/AutomaticSetUp.h"
#include "rules/Rules.h"
#include "rules/tests/FindingIds.h"

#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using Rules::diagnose;

// As cups-browsed 1.28 made it for ippeveprinter "Office Printer" (Acme
// Laser 100): named after the service, its driver named after the model.
Queue automatic() {
    // The queue name is the announced name with its space turned into an underscore, and
    // makeAndModel begins with the announced model. The cases below lean on both likenesses, since
    // the implicitclass URI carries neither address nor UUID.
    return {.name = "Office_Printer",
            .displayName = "Office_Printer",
            .isDefault = true,
            .deviceURI = "implicitclass://Office_Printer/",
            .makeAndModel = "Example Acme Laser 100, driverless, cups-filters 1.28.17"};
}

// The UUID stands in its own field and again inside the uri. A later check gives a queue the same
// UUID in capitals and still expects a match, so comparing it must ignore case.
Announced officePrinter() {
    return {.name = "Office Printer",
            .makeAndModel = "Example Acme Laser 100",
            .uuid = "f6cb82a8-b2aa-3e2d-5f1f-83bbc07e4630",
            .uri = "dnssd://Office%20Printer._ipp._tcp.local/"
                   "?uuid=f6cb82a8-b2aa-3e2d-5f1f-83bbc07e4630",
            .driverless = true};
}

// The message the implicitclass backend leaves when cups-browsed is gone.
constexpr const char* noDestination =
    "No destination host name supplied by cups-browsed for printer \\\"Office_Printer\\\", is "
    "cups-browsed running?";

Queue stoppedForWantOfIt() {
    Queue q = automatic();
    q.state = QueueState::stopped;
    q.reasons = {StateReason("paused")};
    q.pendingJobs = 1;
    q.jobsStoppedWithQueue = 1;
    // This text is what marks the queue as stopped for want of cups-browsed. With it the queue
    // counts as broken even when cups-browsed runs again; with another message, in the same state,
    // it is an ordinary stopped-after-error.
    q.stateMessage = noDestination;
    return q;
}

// Compares the complete finding, so a changed word or a different order of evidence fails here.
// The fix carries the announced service name, "Office Printer", and the announced uri, not the
// queue's own "Office_Printer" and implicitclass address.
TEST(AutomaticSetUp, ABrokenAutomaticQueueIsSetUpProperly) {
    PrinterWorld world{.queues = {stoppedForWantOfIt()},
                       .discovery = SawPrinter{},
                       .announced = {officePrinter()},
                       .cupsBrowsedRuns = false};
    auto diagnosis = diagnose(world);
    // ASSERT leaves the test when there is no blocking finding, so the optional is not
    // dereferenced empty on the next line.
    ASSERT_TRUE(diagnosis.blocking());
    EXPECT_EQ(*diagnosis.blocking(),
              (Finding{"automatic-queue-broken",
                       Severity::blocking,
                       Confidence::certain,
                       Glyph::printer,
                       "Your printer's automatic set-up stopped working",
                       "This computer set your printer up by itself, and that set-up has broken. I "
                       "can set it up properly.",
                       {"Office_Printer: device-uri implicitclass://Office_Printer/",
                        std::string("Office_Printer: printer-state-message ") + noDestination,
                        "cups-browsed is not running",
                        "announced: Office Printer (Example Acme Laser 100)"},
                       Fix::setUpPrinter("Office Printer", officePrinter().uri),
                       std::nullopt}));
    // It takes the place of the stopped queue's own finding.
    EXPECT_TRUE(ids(diagnosis.others()).empty());
}

// An idle queue is broken only when cupsBrowsedRuns is false: true and "not checked" both leave it
// alone, so an unknown answer is not taken for a missing program. A printer that can be set up
// must also be announced and driverless. Where that fails, a stopped queue falls back to
// stopped-after-error, so the user still hears that it stopped.
TEST(AutomaticSetUp, BrokenOnlyWhenItsProgramIsGoneAndThePrinterCanBeSetUp) {
    struct Case {
        const char* why;
        Queue queue;
        std::optional<bool> cupsBrowsedRuns;
        std::vector<Announced> announced;
        std::string blocking; // empty: none
    };
    Queue idle = automatic();
    Announced notDriverless = officePrinter();
    notDriverless.driverless = false;
    // Its name no longer fits the queue, so just the model, Example Acme Laser 100, can link the
    // two. The copies keep officePrinter's uuid and uri, which does not matter here because the
    // automatic queue has no UUID to compare.
    Announced byModel = officePrinter();
    byModel.name = "Reception";
    // A second printer of the same model under another name. Together with byModel it leaves two
    // equal candidates, and the last case expects no finding rather than a guess between them.
    Announced sameModel = byModel;
    sameModel.name = "Hall";
    // Neither name nor model fits the queue. It stands for a network where printers are announced,
    // but not this one.
    Announced other = officePrinter();
    other.name = "Upstairs";
    other.makeAndModel = "Acme Jet 5";
    Queue stoppedOtherwise = stoppedForWantOfIt();
    stoppedOtherwise.stateMessage = "Unable to send data to printer.";
    // Compare the last two cases: both announce two printers of the queue's model, but {byModel,
    // officePrinter} also has one named after the queue, and that settles it. With {byModel,
    // sameModel} nothing does, so the expected id is empty.
    for (const auto& c : std::initializer_list<Case>{
             {"idle, cups-browsed gone", idle, false, {officePrinter()}, "automatic-queue-broken"},
             {"idle, cups-browsed running", idle, true, {officePrinter()}, ""},
             {"idle, not checked", idle, std::nullopt, {officePrinter()}, ""},
             {"stopped for want of cups-browsed, which runs again",
              stoppedForWantOfIt(),
              true,
              {officePrinter()},
              "automatic-queue-broken"},
             {"stopped by the printer",
              stoppedOtherwise,
              true,
              {officePrinter()},
              "stopped-after-error"},
             {"its printer not announced",
              stoppedForWantOfIt(),
              false,
              {other},
              "stopped-after-error"},
             {"its printer needs a driver",
              stoppedForWantOfIt(),
              false,
              {notDriverless},
              "stopped-after-error"},
             {"found by its model", idle, false, {byModel, other}, "automatic-queue-broken"},
             {"named after the service before the model",
              idle,
              false,
              {byModel, officePrinter()},
              "automatic-queue-broken"},
             {"two of its model", idle, false, {byModel, sameModel}, ""},
         }) {
        PrinterWorld world{.queues = {c.queue},
                           .discovery = SawPrinter{},
                           .announced = c.announced,
                           .cupsBrowsedRuns = c.cupsBrowsedRuns};
        auto diagnosis = diagnose(world);
        // An absent blocking finding is turned into an empty id, so one comparison serves both
        // kinds of case. Findings that do not block are not looked at here.
        EXPECT_EQ(diagnosis.blocking() ? diagnosis.blocking()->id : "", c.blocking) << c.why;
    }
}

// Set up by hand beside its broken automatic twin: the one set up by hand is
// the good listing, whatever the URIs say.
TEST(AutomaticSetUp, AQueueSetUpByHandIsTheTwinOfTheAutomaticOne) {
    // Its URI is the announced one, while the automatic twin's is implicitclass, so comparing the
    // two URIs with each other would not pair them. What pairs them is that both lead to the same
    // announced printer. It is not the default yet, which decides the first fix expected below.
    Queue byHand{.name = "Office_Printer_2",
                 .displayName = "Office Printer",
                 .deviceURI = officePrinter().uri,
                 .makeAndModel = "Example Acme Laser 100 - IPP Everywhere"};
    PrinterWorld world{.queues = {stoppedForWantOfIt(), byHand},
                       .discovery = SawPrinter{},
                       .announced = {officePrinter()},
                       .cupsBrowsedRuns = false};
    auto diagnosis = diagnose(world);
    ASSERT_TRUE(diagnosis.blocking());
    // The id names the listing to get rid of, the automatic one. It takes the blocking place that
    // automatic-queue-broken has when there is no twin: with a good listing at hand, nothing needs
    // setting up.
    EXPECT_EQ(diagnosis.blocking()->id, "duplicate-Office_Printer");
    // While the broken listing is the default, the fix moves the default to the good one and
    // deletes nothing. Deleting comes in the second step below.
    EXPECT_EQ(diagnosis.blocking()->fix, Fix::makeDefault("Office_Printer_2", "Office Printer"));
    // The first line names the announced printer as the reason for pairing the two, and
    // "[default]" marks the listing that printing goes to now.
    EXPECT_EQ(diagnosis.blocking()->evidence,
              (std::vector<std::string>{
                  "both print to announced: Office Printer (Example Acme Laser 100)",
                  "Office_Printer: Example Acme Laser 100, driverless, cups-filters 1.28.17 "
                  "[default]",
                  "Office_Printer_2: Example Acme Laser 100 - IPP Everywhere"}));

    // After the fix set it up as the default: the automatic one is the duplicate.
    world.queues[0].isDefault = false;
    // The same world is changed step by step from here on, so each check below builds on the
    // changes before it.
    world.queues[1].isDefault = true;
    diagnosis = diagnose(world);
    // The duplicate keeps its id but moves from blocking to others, as printing no longer goes to
    // it. ASSERT guards the [0] on the next line.
    ASSERT_EQ(ids(diagnosis.others()), std::vector<std::string>{"duplicate-Office_Printer"});
    EXPECT_EQ(diagnosis.others()[0].fix, Fix::deleteQueue("Office_Printer", "Office_Printer"));

    // By the same UUID, through another URI.
    world.queues[1].deviceURI =
        "ipps://office.local:631/ipp/print?uuid=F6CB82A8-B2AA-3E2D-5F1F-83BBC07E4630";
    // Scheme, host and path all differ from the announced dnssd uri; the UUID is all that still
    // ties the queue to the printer.
    EXPECT_EQ(ids(diagnose(world).others()), std::vector<std::string>{"duplicate-Office_Printer"});
    // Without an automatic queue nothing is grouped by what is announced.
    world.queues[0].deviceURI = "ipp://192.0.2.9/ipp/print";
    // Empty although the first queue is still stopped with a job waiting: it is not the default
    // now, and nothing is reported for it.
    EXPECT_TRUE(diagnose(world).isEmpty());
}

// ipp-usb holds the USB printer and offers it on this computer.
Queue onCable() {
    // A usb queue that is not stopped, only waiting. The message turns up again as evidence, and
    // deviceFound is true so that the unplugged rule has no say unless a test changes it.
    return {.name = "Study",
            .displayName = "Study Laser",
            .isDefault = true,
            .deviceURI = "usb://Acme/Laser%20100?serial=X123",
            .makeAndModel = "Acme Laser 100, acme-driver 2.1",
            .stateMessage = "Waiting for printer to become available.",
            .deviceFound = true};
}

// Leaves uuid unset, so a match has to rest on the model or on there being just one printer
// offered here. The name goes into the uri as it stands, spaces included, so the tests compare
// this uri as plain text.
Announced offeredHere(std::string name, std::string model) {
    return {.name = name,
            .makeAndModel = model,
            .uri = "dnssd://" + name + "._ipp._tcp.local/",
            .driverless = true,
            .onThisComputer = true};
}

TEST(AutomaticSetUp, AUsbPrinterHeldByIppUsbIsReachedThroughItsAnnouncement) {
    Announced route = offeredHere("Acme Laser 100 (USB)", "Acme Laser 100");
    PrinterWorld world{
        .queues = {onCable()}, .discovery = SawPrinter{}, .announced = {route}, .ippUsbRuns = true};
    // The evidence gives the whole chain: the queue's usb address, its waiting message, ipp-usb
    // running, and the announcement with "on this computer" after it. The fix points the existing
    // queue "Study" at route.uri instead of setting up a new one.
    auto diagnosis = diagnose(world);
    ASSERT_TRUE(diagnosis.blocking());
    EXPECT_EQ(*diagnosis.blocking(),
              (Finding{"usb-printer-taken",
                       Severity::blocking,
                       Confidence::certain,
                       Glyph::printer,
                       "Your printer is connected another way now",
                       "This computer now talks to your printer through a newer, simpler route, "
                       "and the old set-up can't reach it.",
                       {"Study: device-uri usb://Acme/Laser%20100?serial=X123",
                        "Study: printer-state-message Waiting for printer to become available.",
                        "ipp-usb is running",
                        "announced: Acme Laser 100 (USB) (Acme Laser 100) on this computer"},
                       Fix::useRouteOnThisComputer("Study", route.uri),
                       std::nullopt}));
    // Whatever ipp-usb holds is not proven to be the queue's printer.
    EXPECT_TRUE(diagnosis.blocking()->fix->asksFirst());
    EXPECT_TRUE(diagnosis.others().empty());
}

// A single printer offered here is enough, even with a model as bare as "Acme". With two offered
// here, one of them must be the queue's model, otherwise no route is chosen. As with cups-browsed,
// "not checked" counts the same as not running.
TEST(AutomaticSetUp, TakenOnlyWhenIppUsbRunsAndOffersThisPrinter) {
    struct Case {
        const char* why;
        std::optional<bool> ippUsbRuns;
        std::vector<Announced> announced;
        bool taken;
    };
    // Matches the queue's model exactly, so the case can fail to match for one reason alone: the
    // printer is not offered on this computer.
    Announced far = offeredHere("Acme Laser 100", "Acme Laser 100");
    far.onThisComputer = false;
    for (const auto& c : std::initializer_list<Case>{
             {"offered here", true, {offeredHere("Laser (USB)", "Acme")}, true},
             {"ipp-usb not running", false, {offeredHere("Laser (USB)", "Acme")}, false},
             {"not checked", std::nullopt, {offeredHere("Laser (USB)", "Acme")}, false},
             {"only on the network", true, {far}, false},
             {"two here, one its model",
              true,
              {offeredHere("Acme Jet 5 (USB)", "Acme Jet 5"),
               offeredHere("Acme Laser 100 (USB)", "Acme Laser 100")},
              true},
             {"two here, neither its model",
              true,
              {offeredHere("Jet (USB)", "Acme Jet 5"), offeredHere("Ink (USB)", "Acme Ink 2")},
              false},
         }) {
        PrinterWorld world{.queues = {onCable()},
                           .discovery = SawPrinter{},
                           .announced = c.announced,
                           .ippUsbRuns = c.ippUsbRuns};
        // usbRoute is asked directly as well as through diagnose, so the two must agree: a route
        // exists exactly where the finding is raised.
        EXPECT_EQ(Rules::usbRoute(world) != nullptr, c.taken) << c.why;
        auto diagnosis = diagnose(world);
        // The && keeps the id from being read when nothing blocks. In the cases that are not
        // taken, some other blocking finding may be present and the check still holds.
        EXPECT_EQ(diagnosis.blocking() && diagnosis.blocking()->id == "usb-printer-taken", c.taken)
            << c.why;
    }

    // A printer on the network is not on a cable, whatever runs here.
    Queue network = onCable();
    // The announcement and ipp-usb are the same as in the "offered here" case; the ipp address is
    // the one difference, so the usb scheme is what a route depends on.
    network.deviceURI = "ipp://192.0.2.20/ipp/print";
    PrinterWorld world{.queues = {network},
                       .discovery = SawPrinter{},
                       .announced = {offeredHere("Laser (USB)", "Acme")},
                       .ippUsbRuns = true};
    EXPECT_EQ(Rules::usbRoute(world), nullptr);
}

// The cable is not to blame when ipp-usb holds the printer: it is attached.
TEST(AutomaticSetUp, ATakenPrinterIsNotCalledUnplugged) {
    Queue q = onCable();
    q.deviceFound = false;
    PrinterWorld world{.queues = {q},
                       .discovery = SawPrinter{},
                       .announced = {offeredHere("Laser (USB)", "Acme")},
                       .ippUsbRuns = true};
    auto diagnosis = diagnose(world);
    ASSERT_TRUE(diagnosis.blocking());
    EXPECT_EQ(diagnosis.blocking()->id, "usb-printer-taken");
    EXPECT_TRUE(diagnosis.others().empty());
    // Changing just this flag brings not-connected back, which shows that deviceFound = false was
    // there all along and gave way to the taken printer.
    world.ippUsbRuns = false;
    EXPECT_EQ(diagnose(world).blocking()->id, "not-connected");
}

} // namespace
} // namespace tonerwise
