// Draws the window offscreen in one named state and saves it as a PNG:
//   window-picture SOURCE_FOLDER STATE OUTPUT.png
//   window-picture SOURCE_FOLDER --list        the states, one a line
//   window-picture SOURCE_FOLDER STATE OUTPUT.png --check-texts
//                                              and says what a long language
//                                              would show wrongly (PseudoCheck.h)
// scripts/screenshots draws every state it lists, in the language of the
// environment (LANGUAGE and the locale variables).
#include "PseudoCheck.h"
#include "assistants/SystemLanguageModel.h"
#include "catalogue/Catalogue.h"
#include "desktop/MailPrograms.h"
#include "desktop/Workspace.h"
#include "recordings/RecordingFile.h"
#include "rules/Supplies.h"
#include "tests/support/FakeLanguageModel.h"
#include "tests/support/FakeService.h"
#include "tests/support/TemporaryInfo.h"
#include "window/CatalogueTranslator.h"
#include "window/DiagnosisModel.h"
#include "window/TonerwiseApp.h"
#include "window/stuck/StuckFlow.h"

#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QPromise>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

using namespace tonerwise;

namespace {

struct State {
    std::string recording; // in the source folder; none: a check that never ends
    // What fixes report; none: as the recording's services do.
    std::optional<Fixes::Outcome> outcome;
    // Done once the diagnosis is on screen.
    std::function<void(DiagnosisModel&)> then;
    double fontScale = 1;
    QSize size{640, 800};
    // Done in the still-stuck panel once it is open.
    std::function<void(StuckFlow&)> stuck;
    // Fixes never end, so the pressed button shows that it works.
    bool fixesRun = false;
    // Why collection produced no world; none: it does.
    std::optional<std::string> collectionFails;
};

// The on-device assistant in pictures: a model that answers from a script,
// or never while `holding`.
void onDeviceModel(std::vector<std::string> answers, bool holding = false) {
    static auto model = std::make_shared<testing::FakeLanguageModel>();
    model->script.clear();
    for (auto& answer : answers)
        model->script.push_back(LanguageModel::Answer{std::move(answer)});
    model->holding = holding;
    SystemLanguageModel::replace(model);
}

void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The on-device assistant in pictures the whole way: a language-model server
// on 127.0.0.1 that answers from a script, the last answer repeating.
void onDeviceServer(const std::vector<std::string>& answers) {
    static std::optional<testing::FakeService> server;
    static std::optional<testing::TemporaryInfo> info;
    QStringList arguments{"--answer", "GET", "/v1/models", "200", R"({"data":[{"id":"tiny"}]})"};
    for (const auto& answer : answers)
        arguments
            << "--answer"
            << "POST"
            << "/v1/chat/completions"
            << "200"
            << QString::fromStdString(
                   nlohmann::json{{"choices", {{{"message", {{"content", answer}}}}}}}.dump());
    server.emplace(arguments);
    info.emplace(
        nlohmann::json{{"TonerwiseLocalModelURL", "http://127.0.0.1:" + server->port() + "/v1"}});
    qAddPostRoutine([] {
        info.reset();
        server.reset();
    });
}

// Until the assistant has answered, for at most five seconds.
void answered(const StuckFlow& flow) {
    for (int waited = 0; flow.conversations()->thinking() && waited < 5000; waited += 20)
        settle(20);
}

// The desktop's mail program: there is one that takes the message, or none.
// The window asks afresh at each request, so a state may set it after the
// window is made.
bool mailProgramPresent = false;
QCoro::Task<bool> pictureMailProgram() {
    co_return mailProgramPresent;
}
void mailProgram(bool present) {
    mailProgramPresent = present;
    Workspace::setOpener([](const std::string&) { return true; });
}

// A still-stuck state: the panel opened by "It still won't print" (or "Ask a
// question"), over a printer with nothing wrong, so that it fits the picture.
State stuck(bool atHelpers, std::function<void(StuckFlow&)> steps,
            std::function<void()> before = {}) {
    return {"examples/all-fine.json",
            {},
            [atHelpers, before](DiagnosisModel& model) {
                if (before)
                    before();
                model.openStuck(atHelpers);
            },
            1,
            {640, 1000},
            std::move(steps)};
}

// The online assistant set up at an address on this computer where nothing
// answers: its first answer fails at once.
void onlineService() {
    static std::optional<testing::TemporaryInfo> info;
    info.emplace(nlohmann::json{{"TonerwiseHelperURL", "http://localhost:9/"}});
    qAddPostRoutine([] { info.reset(); });
}

void supportRequest(StuckFlow& flow) {
    flow.support()->setNote("It prints blank pages since the new router.");
    flow.sendSupport();
}

// The still-stuck panel's states, each over the window in a state of its own.
std::map<std::string, State> stuckStates() {
    return {
        {"stuck-step-1", stuck(false, [](StuckFlow&) {})},
        {"stuck-step-2", stuck(false, [](StuckFlow& flow) { flow.didntHelp(); })},
        {"stuck-end-of-list", stuck(false, [](StuckFlow& flow) { flow.skip(); })},
        {"stuck-assistants", stuck(true, [](StuckFlow&) {})},
        {"stuck-conversation",
         stuck(
             true,
             [](StuckFlow& flow) {
                 flow.chooseLocal();
                 flow.conversations()->setDraft("Yes, the light is green and it isn't blinking.");
                 flow.conversations()->send();
             },
             [] {
                 onDeviceModel({"Is the printer's light on, and is it steady or blinking?",
                                "Then let's check the paper: take the stack out, square it, and "
                                "slide it back in until it stops. Did a page come out?"});
             })},
        {"stuck-on-device",
         stuck(
             true,
             [](StuckFlow& flow) {
                 flow.chooseLocal();
                 answered(flow);
                 flow.conversations()->setDraft("It's on, and the light is steady.");
                 flow.conversations()->send();
                 answered(flow);
             },
             [] {
                 onDeviceServer({"Is the printer's light on, and is it steady or blinking?",
                                 "Good. Does a page come out when you print a test page from "
                                 "the printer's own buttons?"});
             })},
        {"stuck-thinking", stuck(
                               true,
                               [](StuckFlow& flow) {
                                   flow.chooseLocal();
                                   flow.conversations()->setDraft("It says PC LOAD LETTER");
                               },
                               [] { onDeviceModel({"Is the printer's light on?"}, true); })},
        {"stuck-failure", stuck(
                              true, [](StuckFlow& flow) { flow.chooseCloud(); }, onlineService)},
        {"stuck-support-copied", stuck(true, supportRequest, [] { mailProgram(false); })},
        {"stuck-support-mail", stuck(true, supportRequest, [] { mailProgram(true); })},
        {"stuck-large-text",
         [] {
             auto state = stuck(true, supportRequest, [] { mailProgram(false); });
             state.fontScale = 2;
             state.size = {560, 1720};
             return state;
         }()},
    };
}

// Every recording of examples/ as it is, then the states a user gets to.
std::map<std::string, State> states(const std::filesystem::path& source) {
    std::map<std::string, State> all;
    for (const auto& entry : std::filesystem::directory_iterator(source / "examples")) {
        if (entry.path().extension() == ".json")
            all[entry.path().stem().string()] = {"examples/" + entry.path().filename().string()};
    }
    // A fix that asks first is said yes to.
    auto pressBlockingFix = [](DiagnosisModel& model) {
        model.press(0, ScreenAction::Kind::Fix);
        if (model.confirming())
            model.confirm();
    };
    all["checking"] = {};
    all["duplicate-listing-dialog"] = {
        "window/tests/screenshots/duplicate-listing-kept-default.json",
        {},
        [](DiagnosisModel& model) {
            const auto findings = model.diagnosis()->all();
            for (std::size_t i = 0; i < findings.size(); ++i) {
                if (findings[i].fix && findings[i].fix->is<Fix::DeleteQueue>())
                    model.press(int(i), ScreenAction::Kind::Fix);
            }
        }};
    // A fix that asks first, with its question open.
    auto askBlockingFix = [](DiagnosisModel& model) { model.press(0, ScreenAction::Kind::Fix); };
    // A printer that only claims the same model: asked about first, and the
    // old address offered back after.
    all["same-kind-printer-dialog"] = {"examples/same-kind-printer.json", {}, askBlockingFix};
    // Whatever ipp-usb holds is not proven to be the printer of the queue.
    all["usb-printer-taken-dialog"] = {"examples/usb-printer-taken.json", {}, askBlockingFix};
    // Installing software asks first.
    all["names-not-found-dialog"] = {"examples/names-not-found.json", {}, askBlockingFix};
    all["same-kind-printer-put-back"] = {"examples/same-kind-printer.json", {}, pressBlockingFix};
    all["fix-worked"] = {"examples/duplicate-listing.json", {}, [](DiagnosisModel& model) {
                             model.perform(Fix::openSoftwareUpdate());
                         }};
    all["failed-fix"] = {
        "examples/paused-queue.json",
        Fixes::Outcome::failed("cupsenable: Office: the print service did not answer"),
        pressBlockingFix};
    all["permission"] = {"examples/paused-queue.json", Fixes::Outcome::notPermitted(),
                         pressBlockingFix};
    // The password question for the same fix, dismissed.
    all["nothing-changed"] = {"examples/paused-queue.json", Fixes::Outcome::cancelled(),
                              pressBlockingFix};
    all["page-unopened"] = {
        "examples/low-ink-brother.json",
        Fixes::Outcome::unopened("https://duckduckgo.com/?q=Brother%20LC3211%20ink%20cartridge",
                                 "xdg-open ended with status 3"),
        [](DiagnosisModel& model) { model.perform(*model.diagnosis()->others().front().fix); }};
    all["evidence"] = {"examples/duplicate-listing.json", {}, [](DiagnosisModel& model) {
                           model.setShowingEvidence(true);
                       }};
    all["large-text"] = {"examples/paper-jam.json", {}, {}, 2, {560, 560}};
    // Four findings and ink: the footer starts below the fold.
    const std::string longDiagnosis = "window/tests/screenshots/four-findings.json";
    all["long-diagnosis"] = {longDiagnosis};
    all["long-diagnosis-fix-worked"] = {longDiagnosis, {}, pressBlockingFix};
    all["long-diagnosis-fix-running"] = {
        .recording = longDiagnosis,
        .then = [](DiagnosisModel& model) { model.press(0, ScreenAction::Kind::Fix); },
        .fixesRun = true};
    // What a press opens starts at the top of the view.
    all["long-diagnosis-evidence"] = {
        longDiagnosis, {}, [](DiagnosisModel& model) { model.setShowingEvidence(true); }};
    all["long-diagnosis-stuck"] = {
        longDiagnosis, {}, [](DiagnosisModel& model) { model.openStuck(false); }};
    all["could-not-look"] = {
        .recording = longDiagnosis,
        .collectionFails = "Resource temporarily unavailable",
    };
    all.merge(stuckStates());
    return all;
}

Services servicesFor(const State& state, const std::string& source) {
    if (state.recording.empty()) {
        static QPromise<Services::Collected> never;
        never.start();
        return {[] { return never.future(); },
                [](const Fix&) { return QtFuture::makeReadyFuture(Fixes::Outcome::success("")); }};
    }
    auto world = RecordingFile::read(source + "/" + state.recording);
    if (auto* unreadable = std::get_if<RecordingFile::Unreadable>(&world)) {
        std::fprintf(stderr, "%s\n", unreadable->reason.c_str());
        std::exit(1);
    }
    auto services = ReplayServices::make(std::move(std::get<PrinterWorld>(world)));
    if (state.outcome)
        services.apply = [outcome = *state.outcome](const Fix&) {
            return QtFuture::makeReadyFuture(outcome);
        };
    if (state.fixesRun)
        services.apply = [](const Fix&) {
            static QPromise<Fixes::Outcome> never;
            never.start();
            return never.future();
        };
    if (state.collectionFails)
        services.collect = [reason = *state.collectionFails] {
            return QtFuture::makeReadyFuture(Services::Collected(Probe::Uncollected{reason}));
        };
    return services;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: window-picture SOURCE_FOLDER STATE OUTPUT.png\n"
                             "       window-picture SOURCE_FOLDER --list\n");
        return 2;
    }
    const std::string source = argv[1];
    const auto all = states(source);
    if (argc == 3 && std::string(argv[2]) == "--list") {
        for (const auto& [name, state] : all)
            std::printf("%s\n", name.c_str());
        return 0;
    }
    const bool checkTexts = argc == 5 && std::string(argv[4]) == "--check-texts";
    if ((argc != 4 && !checkTexts) || !all.contains(argv[2])) {
        std::fprintf(stderr, "window-picture: no state %s (--list names them)\n", argv[2]);
        return 2;
    }
    const State& state = all.at(argv[2]);
    const char* output = argv[3];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    Catalogue::useUsersLanguage(TONERWISE_LOCALE_DIR);
    QGuiApplication application(argc, argv);
    CatalogueTranslator::install();
    if (state.fontScale != 1) {
        QFont font = QGuiApplication::font();
        font.setPointSizeF(font.pointSizeF() * state.fontScale);
        QGuiApplication::setFont(font);
    }

    auto composition = TonerwiseApp::compose(servicesFor(state, source), pictureMailProgram);
    QQmlApplicationEngine engine;
    auto* window = qobject_cast<QQuickWindow*>(TonerwiseApp::load(engine, composition));
    if (!window)
        return 1;
    window->resize(state.size);
    settle(100);
    if (state.then && composition.model->diagnosis())
        state.then(*composition.model);
    settle(300);
    if (state.stuck) {
        auto* flow = window->findChild<StuckFlow*>();
        if (!flow) {
            std::fprintf(stderr, "no still-stuck panel in %s\n", argv[2]);
            return 1;
        }
        state.stuck(*flow);
        settle(300);
    }
    if (!window->grabWindow().save(QString::fromLocal8Bit(output))) {
        std::fprintf(stderr, "can't write %s\n", output);
        return 1;
    }
    if (!checkTexts)
        return 0;
    auto data =
        state.recording.empty()
            ? QSet<QString>()
            : PseudoCheck::recordingTexts(QString::fromStdString(source + "/" + state.recording));
    // Supplies are named as the printer names them, without "Toner".
    for (const auto& text : QSet<QString>(data))
        data.insert(QString::fromStdString(Rules::humanColour(text.toStdString())));
    if (const auto& diagnosis = composition.model->diagnosis()) {
        data.insert(QString::fromStdString(diagnosis->status().printerName));
        for (const auto& finding : diagnosis->all())
            for (const auto& line : finding.evidence)
                data.insert(QString::fromStdString(line));
    }
    const auto problems = PseudoCheck::problems(*window, data);
    for (const auto& problem : problems)
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(problem));
    return problems.isEmpty() ? 0 : 1;
}
