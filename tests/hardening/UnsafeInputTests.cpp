// Names from the print service and from recordings that are markup, control
// characters, bidirectional marks, huge, options or shell text: each comes
// through the probe, the recording, the engine and the support report
// unchanged, and reaches the print tools as one argument, or not at all where
// it would read as an option. The text rendering alone, written to a terminal,
// shows control characters, line feeds among them, as U+FFFD.
#include "cli/CommandLineMode.h"
#include "desktop/Fixes.h"
#include "desktop/Support.h"
#include "probes/CupsProbe.h"
#include "probes/DiscoveryProbe.h"
#include "probes/Probe.h"
#include "rules/Recording.h"
#include "rules/Rules.h"
#include "rules/Supplies.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/CupsServer.h"
#include "tests/support/OutcomePrinting.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorldPrinting.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonerwise {
namespace {

namespace fs = std::filesystem;
using harness::CupsServer;

struct BadText {
    std::string label;
    std::string text;
    bool printServiceKeeps = true;         // as a queue name, printer-info and supply name
    std::optional<std::string> shown = {}; // on a terminal, when not the text itself
};

// The print service keeps a queue's settings one per line of at most about
// 4 KiB, "#" starting a comment, blanks trimmed off both ends and quotes
// taken out of supply names, which it separates by commas with backslashes as
// escapes: the texts it cannot hold are tried without it.
const std::vector<BadText>& badTexts() {
    static const std::vector<BadText> texts{
        {"markup", "<b>Office</b><img src=x onerror=alert(1)>&amp;<!--"},
        {"control characters", "Tab\tBell\aEsc\x1b[31mBack\bDel\x7f", true,
         "Tab\ufffdBell\ufffdEsc\ufffd[31mBack\ufffdDel\x7f"},
        {"bidirectional marks", "\u200f\u202eOffice\u202c \u2067\u0645\u0643\u062a\u0628\u2069"},
        {"option", "-x"},
        {"long option", "--help"},
        {"shell", "$(touch /tmp/tonerwise-was-run)`id`;a|b&c>d<e*?[]~ ${HOME}"},
        {"inner blanks", "Office   Laser"},
        {"quotes", "'q' \"dq\"", false},
        {"outer blanks", "  Office  ", false},
        {"line breaks", "two\nlines\r\n", false, "two\ufffdlines\ufffd\ufffd"},
        {"ten thousand characters",
         [] {
             std::string text;
             while (text.size() < 10000)
                 text += "Wid\u00e9 ";
             return text;
         }(),
         false},
        {"comment sign", "#1 Printer", false},
        {"backslash and comma", "a\\b,c", false},
    };
    return texts;
}

// The queue as the probe reports it now, found by name.
std::optional<Queue> look(const std::string& name) {
    for (auto& queue : CupsProbe::readQueues())
        if (queue.name == name)
            return queue;
    return std::nullopt;
}

const Finding* findingWithId(const std::vector<Finding>& findings, std::string_view id) {
    auto found = std::find_if(findings.begin(), findings.end(),
                              [&](const Finding& f) { return f.id == id; });
    return found == findings.end() ? nullptr : &*found;
}

bool contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// `text` as `shown` wherever it occurs in `line`.
std::string onTerminal(std::string line, const std::string& text, const std::string& shown) {
    for (auto at = line.find(text); at != std::string::npos;
         at = line.find(text, at + shown.size()))
        line.replace(at, text.size(), shown);
    return line;
}

// The default queue is named, shown and supplied as `text`, stopped and low on
// its one supply; a second listing of the same printer is named `copy`. The
// text rendering shows `text` as `shown`.
void expectCarriedUnchanged(const PrinterWorld& world, const std::string& text,
                            const std::string& shown, const std::string& copy) {
    auto encoded = Recording::encode(world);
    ASSERT_TRUE(encoded);
    EXPECT_EQ(Recording::decode(*encoded), world);

    auto diagnosis = Rules::diagnose(world);
    EXPECT_EQ(diagnosis.status().printerName, text);
    auto findings = diagnosis.all();
    const Finding* paused = findingWithId(findings, "paused");
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->evidence, std::vector<std::string>{text + ": printer-state=5"});
    EXPECT_EQ(paused->fix, Fix::resumeQueue(text));
    const Finding* supplies = findingWithId(findings, "supplies-low");
    ASSERT_TRUE(supplies);
    EXPECT_TRUE(contains(supplies->evidence, text + ": 3%"));
    const Finding* duplicate = findingWithId(findings, "duplicate-" + copy);
    ASSERT_TRUE(duplicate);
    EXPECT_EQ(duplicate->fix, Fix::deleteQueue(copy, copy));

    auto rendered = CommandLineMode::render(diagnosis);
    EXPECT_NE(rendered.find(onTerminal(Rules::humanColour(text) + " is nearly empty", text, shown)),
              std::string::npos);
    for (const auto& finding : findings)
        EXPECT_NE(rendered.find(onTerminal(finding.headline, text, shown)), std::string::npos)
            << finding.id;

    std::vector<std::string> evidence;
    for (const auto& finding : findings)
        evidence.insert(evidence.end(), finding.evidence.begin(), finding.evidence.end());
    auto report = Support::report(diagnosis, evidence, text);
    EXPECT_TRUE(report.starts_with("WHAT I'M STUCK ON\n" + text + "\n\n"));
    EXPECT_NE(report.find("\nPrinter: " + text + "\n"), std::string::npos);
    for (const auto& line : evidence)
        EXPECT_NE(report.find("\n  " + line + "\n"), std::string::npos) << line;
}

TEST(UnsafeInput, WorldsCarryEveryNameUnchanged) {
    for (const auto& [label, text, kept, shown] : badTexts()) {
        SCOPED_TRACE(label);
        auto queue = [&](std::string name, bool isDefault) {
            return Queue{.name = std::move(name),
                         .displayName = text,
                         .isDefault = isDefault,
                         .state = QueueState::stopped,
                         .reasons = {StateReason(text), StateReason("paused")},
                         .deviceURI = "ipp://printer.local/" + text,
                         .makeAndModel = text,
                         .markers = {{text, text, 3}}};
        };
        PrinterWorld world{.queues = {queue(text, true), queue("copy", false)},
                           .discovery = NotChecked{text},
                           .printServiceUnanswered = text};
        world.queues[1].displayName = "copy";
        expectCarriedUnchanged(world, text, shown.value_or(text), "copy");
        // Why the print service or discovery could not be asked is evidence as it came.
        auto findings = Rules::diagnose(world).all();
        for (const char* id : {"print-service-down", "discovery-unavailable"}) {
            const Finding* finding = findingWithId(findings, id);
            ASSERT_TRUE(finding) << id;
            EXPECT_EQ(finding->evidence, std::vector<std::string>{text}) << id;
        }
    }
}

// A folder only this user can write, where the fix runner puts its test page.
void useRuntimeFolder(const fs::path& folder) {
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

TEST(UnsafeInput, ThroughThePrintServiceAndItsTools) {
    for (const auto& [label, text, kept, shown] : badTexts()) {
        if (!kept)
            continue;
        SCOPED_TRACE(label);
        CupsServer cups({{.name = text,
                          .info = text,
                          .stopped = true,
                          .isDefault = true,
                          .markerNames = {text},
                          .markerLevels = {"3"}},
                         {.name = "copy"}});
        cups.useInThisProcess();
        useRuntimeFolder(cups.folder() / "runtime");

        auto world = Probe::world(Probe::Skip{"--offline"});
        ASSERT_EQ(world.queues.size(), 2u);
        const Queue& probed = *world.defaultQueue();
        EXPECT_EQ(probed.name, text);
        EXPECT_EQ(probed.displayName, text);
        EXPECT_EQ(probed.markers, (std::vector<Marker>{{text, "", 3}}));
        expectCarriedUnchanged(world, text, shown.value_or(text), "copy");

        // The same through the program: its recording, and the replay of it.
        auto dump =
            testing::runProgram(testing::tonerwiseBinary(), {.arguments = {"--dump", "--offline"},
                                                             .environment = cups.environment()});
        ASSERT_TRUE(dump.exited(0)) << testing::describe(dump);
        EXPECT_EQ(dump.err, "");
        EXPECT_EQ(Recording::decode(dump.out), world);
        auto recording = cups.folder() / "recording.json";
        std::ofstream(recording, std::ios::binary) << dump.out;
        auto replay = testing::runProgram(testing::tonerwiseBinary(),
                                          {.arguments = {"--replay", recording.string()}});
        EXPECT_TRUE(replay.exited(0)) << testing::describe(replay);
        EXPECT_EQ(replay.err, "");
        EXPECT_EQ(replay.out, CommandLineMode::render(Rules::diagnose(world)) + "\n");

        using Fixes::Outcome;
        // Each fix with what it changes once carried out. The print tools
        // themselves refuse some names (lpadmin takes only printable
        // characters, lp and lpoptions cannot find some queues by name): a
        // refusal must then come back as a failure in the tool's own words,
        // with nothing changed.
        struct Step {
            Fix fix;
            std::function<bool(const std::optional<Queue>&)> done;
        };
        const std::vector<Step> steps{
            {Fix::printTestPage(text), [](auto& q) { return q && q->pendingJobs == 1; }},
            {Fix::cancelJobs(text), [](auto& q) { return q && q->pendingJobs == 0; }},
            {Fix::resumeQueue(text), [](auto& q) { return q && q->state == QueueState::idle; }},
            {Fix::makeDefault(text, text), [](auto& q) { return q && q->isDefault; }},
            {Fix::deleteQueue(text, text), [](auto& q) { return !q; }},
        };
        ASSERT_TRUE(Fixes::apply(Fix::makeDefault("copy", "copy")).is<Outcome::Success>());
        for (const auto& [fix, done] : steps) {
            auto before = look(text);
            auto outcome = Fixes::apply(fix);
            auto after = look(text);
            SCOPED_TRACE(fix.label() + ": " + ::testing::PrintToString(outcome));
            if (text.starts_with('-')) {
                EXPECT_TRUE(outcome.is<Outcome::Failed>());
                EXPECT_EQ(after, before) << "a tool was run on it";
            } else if (outcome.is<Outcome::Success>()) {
                EXPECT_TRUE(done(after));
            } else {
                ASSERT_TRUE(outcome.is<Outcome::Failed>());
                EXPECT_FALSE(outcome.as<Outcome::Failed>()->reason.empty());
                EXPECT_EQ(after, before);
            }
            EXPECT_TRUE(look("copy")) << "another queue was changed";
        }
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_FALSE(fs::exists("/tmp/tonerwise-was-run"));
}

std::string percentEncoded(std::string_view text) {
    std::string result;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            result += static_cast<char>(c);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            result += escape;
        }
    }
    return result;
}

// Announced names are DNS labels: at most 63 bytes, any of them allowed.
TEST(UnsafeInput, AnnouncedNamesAreRecognisedUnchanged) {
    const std::vector<std::string> names{
        "<b>Office</b><img src=x>&amp;",
        "Tab\tBell\aEsc\x1b[31mDel\x7f",
        "\u200f\u202eOffice\u202c \u2067\u0645\u0643\u062a\u0628\u2069",
        "-x",
        "$(touch /tmp/tonerwise-was-run)`id`;a|b&c'q'\"dq\"",
        "#1 Printer",
        "a\\b,c.d",
        std::string(63, 'W'),
    };
    harness::AvahiNetwork network;
    std::vector<harness::AvahiNetwork::Service> services;
    for (const auto& name : names)
        services.push_back({name, "_ipp._tcp"});
    ASSERT_EQ(network.publish(services), names);
    network.environment().apply();

    std::vector<std::future<Discovery>> looks;
    for (const auto& name : names) {
        auto uri = "dnssd://" + percentEncoded(name) + "._ipp._tcp.local./?uuid=1";
        auto serviceName = DiscoveryProbe::serviceName(uri);
        EXPECT_EQ(serviceName, name) << uri;
        looks.push_back(std::async(
            std::launch::async, [serviceName] { return DiscoveryProbe::look(serviceName, 1.5); }));
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(looks[i].get(), Discovery{SawPrinter{}}) << names[i];
    EXPECT_EQ(DiscoveryProbe::look("Nobody", 1.5),
              Discovery{SawOthersNotPrinter{static_cast<std::int64_t>(names.size())}});
}

// A recording is read only up to its longest size: an endless file gets the
// same clear answer as an oversized one.
TEST(UnsafeInput, AnEndlessRecordingIsRefusedAtItsLimit) {
    auto replay =
        testing::runProgram(testing::tonerwiseBinary(), {.arguments = {"--replay", "/dev/zero"}});
    EXPECT_TRUE(replay.exited(1)) << testing::describe(replay);
    EXPECT_EQ(replay.out, "");
    EXPECT_EQ(replay.err, "not a Tonerwise recording: larger than 32 MiB\n");
}

// Every call of a print tool: its path and its arguments.
using Calls = std::vector<std::vector<std::string>>;

// Reads what the recorder wrote: per call the path, the argument count, then
// the arguments, each ended by a NUL byte.
Calls readCalls(const fs::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> fields;
    for (std::string field; std::getline(in, field, '\0');)
        fields.push_back(field);
    Calls calls;
    for (std::size_t i = 0; i + 1 < fields.size();) {
        std::vector<std::string> call{fields[i]};
        std::size_t count = std::stoul(fields[i + 1]);
        call.insert(call.end(), fields.begin() + i + 2, fields.begin() + i + 2 + count);
        calls.push_back(std::move(call));
        i += 2 + count;
    }
    return calls;
}

// Applies the fixes in a child process with a mount namespace of its own, in
// which each of the five print tools is a recorder of its arguments; returns
// the calls and each outcome's text.
std::pair<Calls, std::vector<std::string>> applyWithRecordedTools(const std::vector<Fix>& fixes,
                                                                  const fs::path& folder) {
    auto recorder = folder / "recorder";
    std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$#\" \"$@\" >>\"$CALLS\"\n";
    fs::permissions(recorder, fs::perms::owner_all);
    auto calls = folder / "calls", outcomes = folder / "outcomes";
    ::setenv("CALLS", calls.c_str(), 1);

    pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(2);
        for (const char* tool : {"/usr/sbin/cupsenable", "/usr/bin/cancel", "/usr/bin/lpoptions",
                                 "/usr/sbin/lpadmin", "/usr/bin/lp"})
            if (::mount(recorder.c_str(), tool, nullptr, MS_BIND, nullptr) != 0)
                ::_exit(3);
        std::ofstream out(outcomes, std::ios::binary);
        for (const auto& fix : fixes) {
            auto outcome = Fixes::apply(fix);
            if (auto* success = outcome.as<Fixes::Outcome::Success>())
                out << "success: " << success->message << '\0';
            else if (auto* failed = outcome.as<Fixes::Outcome::Failed>())
                out << "failed: " << failed->reason << '\0';
            else
                out << "not permitted" << '\0';
        }
        out.close();
        ::_exit(out ? 0 : 4);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ::unsetenv("CALLS");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    std::vector<std::string> texts;
    std::ifstream in(outcomes, std::ios::binary);
    for (std::string text; std::getline(in, text, '\0');)
        texts.push_back(text);
    return {readCalls(calls), texts};
}

// Bytes exactly as given, the ones the print service cannot hold included: one
// argument each, never split, quoted or cut; option-like names never passed.
TEST(UnsafeInput, ToolsGetEachNameAsOneArgumentUnchanged) {
    auto folder = harness::makeTemporaryFolder("tonerwise-tools-XXXXXX");
    useRuntimeFolder(folder / "runtime");
    for (const auto& [label, text, kept, shown] : badTexts()) {
        SCOPED_TRACE(label);
        fs::remove(folder / "calls");
        auto [calls, outcomes] = applyWithRecordedTools(
            {Fix::resumeQueue(text), Fix::cancelJobs(text), Fix::makeDefault(text, text),
             Fix::deleteQueue(text, text), Fix::printTestPage(text)},
            folder);
        ASSERT_EQ(outcomes.size(), 5u);
        if (text.starts_with('-')) {
            EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);
            for (const auto& outcome : outcomes)
                EXPECT_TRUE(outcome.starts_with("failed: " + text + ": not passed to")) << outcome;
            continue;
        }
        bool blanks = text.find_first_of(" \t\n\v\f\r") != std::string::npos;
        Calls expected{{"/usr/sbin/cupsenable", text}, {"/usr/bin/cancel", "-a", text}};
        if (!blanks)
            expected.push_back({"/usr/bin/lpoptions", "-d", text});
        expected.push_back({"/usr/sbin/lpadmin", "-x", text});
        expected.push_back({"/usr/bin/lp", "-d", text, "(page)"});
        ASSERT_EQ(calls.size(), expected.size());
        ASSERT_TRUE(calls.back().back().ends_with("/tonerwise-test-page.txt"));
        calls.back().back() = "(page)";
        EXPECT_EQ(calls, expected);
        // lpoptions would report success and keep a default naming no queue.
        if (blanks)
            EXPECT_TRUE(outcomes[2].starts_with("failed: " + text + ": not passed to"))
                << outcomes[2];
        else
            EXPECT_EQ(outcomes[2], "success: " + text + " is now the one your printing goes to.");
        EXPECT_EQ(outcomes[3], "success: The duplicate listing for " + text +
                                   " is gone. Your printer is untouched.");
    }
    ::unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(folder);
}

// The print service keeps bytes that are not UTF-8 (an old Latin-1
// printers.conf); a recording, being JSON, cannot: there each bad byte becomes
// U+FFFD. Everywhere else the bytes stay as they are.
TEST(UnsafeInput, BytesThatAreNotUtf8ChangeOnlyInTheRecording) {
    const std::string latin1 = "Caf\xe9 \xff";
    PrinterWorld world{.queues = {{.name = latin1,
                                   .displayName = latin1,
                                   .isDefault = true,
                                   .state = QueueState::stopped,
                                   .markers = {{latin1, "", 3}}}}};
    auto decoded = Recording::decode(*Recording::encode(world));
    EXPECT_EQ(decoded.queues[0].name, "Caf\ufffd \ufffd");
    EXPECT_EQ(decoded.queues[0].markers[0].name, "Caf\ufffd \ufffd");

    auto diagnosis = Rules::diagnose(world);
    EXPECT_EQ(diagnosis.status().printerName, latin1);
    EXPECT_EQ(diagnosis.blocking()->evidence,
              std::vector<std::string>{latin1 + ": printer-state=5"});
    EXPECT_NE(CommandLineMode::render(diagnosis).find(latin1 + " is nearly empty"),
              std::string::npos);
    EXPECT_NE(Support::report(diagnosis, diagnosis.blocking()->evidence, "")
                  .find("\n  " + latin1 + ": printer-state=5\n"),
              std::string::npos);

    auto folder = harness::makeTemporaryFolder("tonerwise-tools-XXXXXX");
    auto [calls, outcomes] = applyWithRecordedTools({Fix::resumeQueue(latin1)}, folder);
    EXPECT_EQ(calls, (Calls{{"/usr/sbin/cupsenable", latin1}}));
    fs::remove_all(folder);
}

} // namespace
} // namespace tonerwise
