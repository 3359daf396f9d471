// Everything the program shows or sends is gathered from the parts that make
// it, over every kind of finding, and none of it names another platform.
#include "assistants/CloudHelper.h"
#include "assistants/HelperPrompt.h"
#include "assistants/LocalHelper.h"
#include "cli/CommandLineMode.h"
#include "desktop/Fixes.h"
#include "desktop/Support.h"
#include "desktop/Workspace.h"
#include "recordings/WholeFile.h"
#include "rules/Maker.h"
#include "rules/Overloaded.h"
#include "rules/Recording.h"
#include "rules/Remedies.h"
#include "rules/Rules.h"
#include "tests/support/PlatformWords.h"

#include <QCoroTask>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;
using testing::namesNoOtherPlatform;

// Builds PrinterWorld values, runs each through Rules::diagnose and collects the resulting strings
// in one Texts object that is checked once at the end. Fixes that runsATool lets through are
// applied for real, but the fixture's opener records addresses in `opened` instead of opening
// them. After each apply or send, addOpened has to move those addresses into the texts, or they
// would be credited to the next step. The ids of the findings are compared with a fixed list, so a
// world that stops reaching its finding fails the test instead of quietly shrinking what is
// checked. A second test checks the word matcher itself on fixed phrases.
constexpr double day = 86400;

// Each printer fault the print service reports, as its reason keyword.
const std::vector<const char*> faultKeywords{
    "media-jam",   "media-empty",         "media-needed",       "cover-open",
    "door-open",   "interlock-open",      "input-tray-missing", "output-area-full",
    "toner-empty", "marker-supply-empty", "fuser-over-temp",    "opc-life-over",
};

// The healthy queue that nearly all the hand-built worlds start from. Each world then changes only
// the facts it is about; fields not named here keep the defaults of Queue.
Queue office(std::string makeAndModel = "HP LaserJet Pro M404") {
    return {.name = "Office",
            .displayName = "Office Printer",
            .isDefault = true,
            .deviceURI = "ipp://office.local/ipp/print",
            .makeAndModel = std::move(makeAndModel)};
}

// The recordings in examples/, then worlds that reach every kind of finding
// and every wording a finding has.
std::vector<std::pair<std::string, PrinterWorld>> worlds() {
    // The string is only a label that leads back from a failed expectation to its world. It need
    // not be unique: the loops below add several worlds under one label, which a map keyed by
    // label would drop.
    std::vector<std::pair<std::string, PrinterWorld>> all;
    // Only files directly in the folder are taken, not those in subfolders. The order a directory
    // is listed in is unspecified, which does no harm because the results are gathered before
    // anything is compared.
    for (const auto& entry : fs::directory_iterator(fs::path(TONERWISE_SOURCE_DIR) / "examples"))
        if (entry.path().extension() == ".json")
            all.emplace_back(entry.path().filename().string(),
                             Recording::decode(WholeFile::read(entry.path()).value()));

    all.emplace_back("no queues", PrinterWorld{});

    Queue faulty = office();
    // The reason carries a severity suffix, while the finding's id does not: "media-jam" goes in
    // as "media-jam-error" and is expected back as the kind "media-jam". All the faults sit on one
    // queue, so one world has to yield a finding for each.
    for (const char* keyword : faultKeywords)
        faulty.reasons.emplace_back(std::string(keyword) + "-error");
    all.emplace_back("every fault", PrinterWorld{.queues = {faulty}, .discovery = SawPrinter{}});

    // These facts are independent of one another, so a single queue can carry them all and each
    // should still be reported.
    Queue stopping = office();
    stopping.acceptingJobs = false;
    stopping.stateMessage = "something broke";
    stopping.heldJobs = 1;
    stopping.jobsWaitingForPassword = 1;
    stopping.failedJobs = 1;
    all.emplace_back("every queue and job fact",
                     PrinterWorld{.queues = {stopping}, .discovery = SawPrinter{}});

    // The ages come to 129600 and 259200 seconds, one and a half days and three, so that a wording
    // that depends on the length of the wait is reached in both forms.
    for (double age : {1.5 * day, 3 * day}) {
        Queue held = office();
        held.state = QueueState::stopped;
        held.pendingJobs = 2;
        held.oldestJobAge = age;
        all.emplace_back("paused and stuck", PrinterWorld{.queues = {held}});
    }

    Queue asleep = office();
    // The suffix is "-report" here, not the "-error" the faults above use.
    asleep.reasons.emplace_back("offline-report");
    all.emplace_back("not answering",
                     PrinterWorld{.queues = {asleep}, .discovery = NotChecked{"--offline"}});
    all.emplace_back(
        "discovery could not run",
        PrinterWorld{.queues = {office()}, .discovery = NotChecked{"avahi-daemon is not running"}});
    // The second member of Link is whether a VPN is active, so both links here have none and
    // differ only in being wireless or wired.
    for (auto link : {Link{LinkKind::wifi, false}, Link{LinkKind::ethernet, false}})
        all.emplace_back(
            "others, not the printer",
            PrinterWorld{.queues = {office()}, .discovery = SawOthersNotPrinter{4}, .link = link});
    for (bool vpn : {true, false})
        all.emplace_back("nothing seen", PrinterWorld{.queues = {office()},
                                                      .discovery = SawNothing{},
                                                      .link = {LinkKind::wifi, vpn}});

    // The same printer twice: the default correct, the default the copy, neither the default.
    Queue good = office();
    // Since both queues come from office(), they share the device address and the display name.
    // Only the queue name and the driver tell the copy from the good one.
    Queue copy = office("Generic PCL Laser Printer");
    copy.name = "Office_2";
    for (auto [goodDefault, copyDefault] :
         {std::pair{true, false}, {false, true}, {false, false}}) {
        // Both flags are set on every pass, because the two queues are reused and would otherwise
        // keep the value of the pass before.
        good.isDefault = goodDefault;
        copy.isDefault = copyDefault;
        // Takes the default only when neither of the pair has it, so each world has exactly one
        // default queue. On the third pass both flags are false and "Upstairs" becomes the
        // default.
        Queue elsewhere{.name = "Upstairs", .isDefault = !goodDefault && !copyDefault};
        all.emplace_back("listed twice", PrinterWorld{.queues = {good, copy, elsewhere},
                                                      .discovery = SawPrinter{}});
    }

    // A stand-in driver and low supplies under each maker's name and under none.
    std::vector<std::string> makers{"Acme"};
    // Taken from the program's own table, so a maker added there is covered here without a change
    // to this test. "Acme" comes first as the name that stands for no known maker.
    for (const Maker& maker : Maker::all())
        makers.push_back(maker.name);
    for (const std::string& maker : makers) {
        Queue q = office(maker + " Generic Inkjet v1.2");
        // One supply is low at 5 and one is well filled at 80, which gives the wording for a
        // single low supply.
        q.markers = {{"Black Cartridge", "#000000", 5}, {"Cyan Cartridge", "#00FFFF", 80}};
        all.emplace_back(maker, PrinterWorld{.queues = {q}, .discovery = SawPrinter{}});
        // The world added above holds its own copy of the queue, so these additions reach only the
        // second world. That one has two low supplies, at 5 and 3, plus one whose level is
        // negative and so cannot be a percentage.
        q.markers.push_back({"Magenta Cartridge", "#FF00FF", 3});
        q.markers.push_back({"Yellow", "#FFFF00", -2});
        all.emplace_back(maker, PrinterWorld{.queues = {q}, .discovery = SawPrinter{}});
    }

    // None, one and several waiting jobs, so that a count in the sentence is met in its singular
    // and plural forms.
    for (std::int64_t pending : {0, 1, 2}) {
        Queue fine = office();
        fine.pendingJobs = pending;
        all.emplace_back("all fine", PrinterWorld{.queues = {fine}, .discovery = SawPrinter{}});
    }

    // Each paper on a computer that uses the other.
    for (auto [queuePaper, ours] : {std::pair{"na_letter_8.5x11in", "iso_a4_210x297mm"},
                                    {"iso_a4_210x297mm", "na_letter_8.5x11in"}}) {
        Queue q = office();
        q.paper = queuePaper;
        all.emplace_back("wrong paper",
                         PrinterWorld{.queues = {q}, .discovery = SawPrinter{}, .paper = ours});
    }

    // A printer's name only Avahi finds, on a distribution with a package for
    // it and on one without.
    for (auto distribution :
         {std::vector<std::string>{"debian"}, std::vector<std::string>{"gentoo"}}) {
        // Both passes give the queue the same three facts. Only the distribution changes, and it
        // belongs to the world, not to the queue.
        Queue q = office();
        q.deviceFound = false;
        q.nameResolves = false;
        q.nameFoundByAvahi = true;
        all.emplace_back(
            "names not found",
            PrinterWorld{.queues = {q}, .discovery = SawPrinter{}, .distribution = distribution});
    }
    return all;
}

// A fix that would run one of the print tools on a real queue, or install software.
bool runsATool(const Fix& fix) {
    // The main test applies each fix for which this is false, on the machine running the tests. A
    // new kind of fix that changes printing or starts a tool must therefore be listed here, or the
    // test would carry it out. Installing is asked of the fix itself, so it needs no entry of its
    // own.
    return fix.is<Fix::ResumeQueue>() || fix.is<Fix::CancelJobs>() || fix.is<Fix::MakeDefault>() ||
           fix.is<Fix::DeleteQueue>() || fix.is<Fix::PrintTestPage>() ||
           fix.is<Fix::AcceptJobs>() || fix.is<Fix::SetUpDriverless>() ||
           fix.is<Fix::ReleaseJobs>() || fix.is<Fix::UseAddress>() || fix.is<Fix::SetUpPrinter>() ||
           fix.is<Fix::UsePaper>() || fix.is<Fix::AllowDiscovery>() ||
           fix.is<Fix::UseOtherPrinter>() || fix.is<Fix::RestoreAddress>() ||
           fix.is<Fix::RestoreDriver>() || fix.installsSoftware();
}

// Every text gathered, each with where it came from.
class Texts {
  public:
    // The other overloads all end here. The label is extended on the way down, so a headline of
    // the finding "media-jam" in the world "every fault" is filed under "every fault media-jam
    // headline".
    void add(const std::string& where, const std::string& text) { texts_.push_back({where, text}); }

    // An absent text is left out altogether, not filed as an empty one.
    void add(const std::string& where, const std::optional<std::string>& text) {
        if (text)
            add(where, *text);
    }

    // The label and the reassurance are taken from every fix, the search words only from the two
    // kinds named below. The last handler accepts all other kinds without a word, so a new kind
    // with text of its own compiles but goes unchecked until it gets a handler.
    void add(const std::string& where, const Fix& fix) {
        add(where + " fix label", fix.label());
        add(where + " fix reassurance", fix.reassurance());
        std::visit(
            Overloaded{
                [&](const Fix::FindDriver& f) { add(where + " driver search", f.query); },
                [&](const Fix::FindCartridges& f) { add(where + " cartridge search", f.query); },
                [](const auto&) {},
            },
            fix.action);
    }

    // There is no catch-all handler here, unlike for fixes: a new kind of outcome stops this from
    // compiling until someone decides which of its texts to gather.
    void add(const std::string& where, const Fixes::Outcome& outcome) {
        std::visit(Overloaded{
                       [&](const Fixes::Outcome::Success& s) {
                           add(where + " message", s.message);
                           if (s.putBack)
                               add(where + " put back", *s.putBack);
                       },
                       [&](const Fixes::Outcome::Failed& f) { add(where + " reason", f.reason); },
                       [](const Fixes::Outcome::NotPermitted&) {},
                       [](const Fixes::Outcome::Cancelled&) {},
                       [&](const Fixes::Outcome::Unopened& u) { add(where + " reason", u.reason); },
                   },
                   outcome.result);
    }

    void add(const std::string& where, const HelperOutcome& outcome) {
        std::visit(Overloaded{
                       [&](const HelperReply& r) { add(where + " reply", r.message); },
                       [&](const HelperError& e) { add(where + " error", e.sentence()); },
                   },
                   outcome);
    }

    // Gathers the parts first, so that a failure points at the exact headline, detail, evidence
    // line or fix. The rendered text at the end repeats them, but also brings in whatever words
    // the rendering adds itself.
    void add(const std::string& where, const Diagnosis& diagnosis) {
        add(where + " headline", diagnosis.status().headline);
        add(where + " detail", diagnosis.status().detail);
        for (const Finding& f : diagnosis.all()) {
            std::string finding = where + " " + f.id;
            add(finding + " headline", f.headline);
            add(finding + " detail", f.detail);
            for (const std::string& line : f.evidence)
                add(finding + " evidence", line);
            // Either fix may be absent. Both are filed under the finding's label alone, and the
            // overload for fixes adds the rest.
            for (const auto& fix : {f.fix, f.alsoFix})
                if (fix)
                    add(finding, *fix);
        }
        add(where + " as text", CommandLineMode::render(diagnosis));
    }

    // Uses EXPECT, not ASSERT, so one run reports every offending text with its label instead of
    // stopping at the first.
    void expectNoOtherPlatform() const {
        for (const auto& [where, text] : texts_)
            EXPECT_TRUE(namesNoOtherPlatform(text)) << where;
    }

  private:
    std::vector<std::pair<std::string, std::string>> texts_;
};

// The program's own information file, a desktop that records what it is asked
// to open, and a mail program that takes every message.
class PlatformWords : public ::testing::Test {
  protected:
    // The opener holds a pointer to this fixture, so it must not outlive it. Returning true tells
    // the caller that the address was opened, which takes the path of success without starting any
    // program.
    void SetUp() override {
        setenv("TONERWISE_INFO", TONERWISE_INFO_FILE, 1);
        Workspace::setOpener([this](const std::string& address) {
            opened.push_back(address);
            return true;
        });
    }
    // Without the reset, the opener would keep pointing at a destroyed fixture and a later test in
    // the same process could call it.
    void TearDown() override {
        Workspace::setOpener({});
        unsetenv("TONERWISE_INFO");
    }

    // The outcome is filed before the addresses, because applying the fix is what fills `opened`.
    void apply(const std::string& where, const Fix& fix) {
        texts.add(where + " outcome", Fixes::apply(fix));
        addOpened(where + " opened");
    }

    // What the desktop was asked to open since the last call, as it will read it.
    void addOpened(const std::string& where) {
        // Addresses are decoded first because encoding would hide words from the check:
        // "System%20Settings" has no gap between its words until it is turned back into "System
        // Settings".
        for (const std::string& address : opened)
            texts.add(where,
                      QUrl::fromPercentEncoding(QByteArray::fromStdString(address)).toStdString());
        // Emptied so that the next step files only what it opened itself.
        opened.clear();
    }

    // Holds the addresses since the last addOpened, while `texts` below keeps growing for the
    // whole test.
    std::vector<std::string> opened;
    Texts texts;
};

TEST_F(PlatformWords, NoTextTheProgramShowsOrSendsNamesAnotherPlatform) {
    std::set<std::string> kinds;
    // Evidence from all the worlds, kept to be handed to the assistants after the loop, so that
    // their instructions are checked with every kind of evidence in them.
    std::vector<std::string> allEvidence;
    for (const auto& [name, world] : worlds()) {
        Diagnosis diagnosis = Rules::diagnose(world);
        texts.add(name, diagnosis);
        std::vector<std::string> evidence;
        for (const Finding& f : diagnosis.all()) {
            // These ids go on after the prefix with something particular to the printer, so only
            // the prefix is kept: 10 characters for "duplicate-", 15 for "generic-driver-". An id
            // such as "duplicate-Office_2" counts as "duplicate-". The lengths, the prefixes and
            // the entries in expectedKinds have to change together.
            kinds.insert(f.id.substr(0, f.id.starts_with("duplicate-")        ? 10
                                        : f.id.starts_with("generic-driver-") ? 15
                                                                              : f.id.size()));
            evidence.insert(evidence.end(), f.evidence.begin(), f.evidence.end());
            // Both the main fix and the alternative are tried, but those that would act on the
            // computer are only gathered as text, by the call above, and not applied.
            for (const auto& fix : {f.fix, f.alsoFix})
                if (fix && !runsATool(*fix))
                    apply(name + " " + f.id, *fix);
        }
        std::string report = Support::report(diagnosis, evidence, "");
        texts.add(name + " support report", report);
        // Waits for the coroutine to finish, so whatever it opens is in `opened` before the next
        // line reads it. The callback answers true at once, in place of a real mail program.
        QCoro::waitFor(Support::send(report, diagnosis.status().printerName,
                                     []() -> QCoro::Task<bool> { co_return true; }));
        addOpened(name + " support message");
        allEvidence.insert(allEvidence.end(), evidence.begin(), evidence.end());
    }
    // With no diagnosis yet the report takes a different path, which no world in the loop can
    // reach.
    texts.add("report before the check", Support::report(std::nullopt, {}, ""));

    std::set<std::string> expectedKinds{"no-printers",
                                        "paused",
                                        "stuck-jobs",
                                        "not-answering",
                                        "printer-off-network",
                                        "vpn-blocking",
                                        "cannot-see-network",
                                        "duplicate-",
                                        "generic-driver-",
                                        "supplies-low",
                                        "print-service-down",
                                        "discovery-unavailable",
                                        "not-accepting",
                                        "driver-failed",
                                        "held-jobs",
                                        "needs-password",
                                        "not-connected",
                                        "printer-moved",
                                        "stopped-after-error",
                                        "automatic-queue-broken",
                                        "usb-printer-taken",
                                        "wrong-paper",
                                        "firewall-blocks-discovery",
                                        "names-not-found",
                                        "same-kind-printer"};
    // The comparison is exact in both directions: a kind no world reaches any more fails, and so
    // does a new kind missing from this list. Kinds the hand-built worlds don't reach must come
    // from the recordings in examples/, so removing a recording can fail here too.
    expectedKinds.insert(faultKeywords.begin(), faultKeywords.end());
    EXPECT_EQ(kinds, expectedKinds) << "the worlds no longer reach every kind of finding";

    // The tool fixes, refused before any tool runs.
    for (const Fix& refused :
         {Fix::resumeQueue("-Office"), Fix::cancelJobs("-Office"),
          Fix::deleteQueue("-Office", "Office"),
          Fix::makeDefault("Office Printer", "Office Printer"), Fix::printTestPage(""),
          Fix::printTestPage("-Office"), Fix::useAddress("Office", "file:///etc/passwd"),
          Fix::setUpPrinter("Office\n", "ipp://192.0.2.7/"),
          Fix::usePaper("Office", "iso_a5_148x210mm")}) {
        // These are applied although runsATool would exclude their kinds, which is only possible
        // because each has a value to be turned down, such as a name that starts with a hyphen, is
        // empty or ends in a newline. An entry added here must be refused as well, or its tool
        // would run against this computer's own queues.
        texts.add("refused", refused);
        apply("refused", refused);
    }

    // Goes through the whole table, so a remedy that no finding above leads to is checked too.
    for (const Remedy& remedy : Remedies::all()) {
        texts.add("remedy " + remedy.id + " title", remedy.title);
        texts.add("remedy " + remedy.id + " detail", remedy.detail);
    }

    // The assistants as they are on this computer: no language-model server, no
    // online service in the information file.
    LocalHelper local;
    CloudHelper online;
    // On a computer that does have a model server this is empty, and the three texts are passed
    // over without failing the test.
    if (auto unavailable = QCoro::waitFor(LocalHelper::awaitUnavailable())) {
        texts.add("on-device reason", unavailable->reason);
        texts.add("on-device remedy", unavailable->remedy);
        texts.add("on-device button", unavailable->buttonLabel);
    }
    std::vector<HelperTurn> turns{{HelperTurn::Speaker::user, "It won't print."}};
    // Either result will do: a reply and an error are both filed by the overload for helper
    // outcomes, so the test does not depend on which one comes back.
    texts.add("on-device", QCoro::waitFor(local.reply(turns, allEvidence)));
    texts.add("online", QCoro::waitFor(online.reply(turns, allEvidence)));
    // These two sentences are added directly because neither call above is sure to produce them.
    texts.add("offline", HelperError::offline().sentence());
    texts.add("unknown failure", std::string(unknownHelperFailureSentence));
    texts.add("instructions sent to a model", HelperPrompt::instructions(allEvidence));

    // The only place the texts are judged, so anything to be checked must be added before it.
    texts.expectNoOtherPlatform();
}

// Guards the test above, which would pass for nothing if the matcher never found a word.
TEST(PlatformWordCheck, FindsWholeWordsOnly) {
    struct Case {
        const char* text;
        // The words as they stand in the text and in the order they appear; empty when nothing
        // should be found.
        std::vector<std::string> words;
    };
    // The second case holds near misses: other capitals, a name inside a longer word, half of a
    // two-word name. The later ones show that an apostrophe or a dash ends a word, and that a
    // two-word name is still found across a line break, with the break kept in the result.
    const std::vector<Case> cases{
        {"Restart this computer", {}},
        {"A part inside the machine. Machines, macros, MAC address, pineapple, Settings", {}},
        {"Restart this Mac", {"Mac"}},
        {"your Mac's printers, two Macs", {"Mac", "Macs"}},
        {"printer driver macOS", {"macOS"}},
        {"Apple supplies it; see System Settings", {"Apple", "System Settings"}},
        {"In System\nSettings \u2014 this Mac\u2014", {"System\nSettings", "Mac"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing::otherPlatformWords(c.text), c.words) << c.text;
        // The yes-or-no form must agree with the list: true exactly when no word was found.
        EXPECT_EQ(bool(testing::namesNoOtherPlatform(c.text)), c.words.empty()) << c.text;
    }
}

} // namespace
} // namespace tonerwise
