// The panel's conversation with the assistant that stays on this computer,
// through the real assistant and the real HTTP client: the language-model
// server is played by fake_service.py on 127.0.0.1.
#include "tests/support/FakeService.h"
#include "tests/support/TemporaryInfo.h"
#include "window/SystemAssistants.h"
#include "window/stuck/StuckFlowMaker.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>
#include <nlohmann/json.hpp>
#include <optional>

Q_IMPORT_QML_PLUGIN(Tonerwise_WindowPlugin)

namespace tonerwise {

class Setup : public QObject {
    Q_OBJECT

  public slots:
    void applicationAvailable() {
        service.emplace(QStringList{
            "--answer", "GET", "/v1/models", "200", R"({"object":"list","data":[{"id":"tiny"}]})",
            "--answer", "POST", "/v1/chat/completions", "200", answer("Is the printer's light on?"),
            "--answer", "POST", "/v1/chat/completions", "200",
            answer("Then press its Cancel "
                   "button once.")});
        // The online assistant is set up too (nothing here asks it), so its
        // option holds the keyboard until the on-device one is ready.
        info.emplace(nlohmann::json{
            {"TonerwiseLocalModelURL", "http://127.0.0.1:" + service->port() + "/v1"},
            {"TonerwiseHelperURL", "http://localhost:9/"}});
    }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath("qrc:/");
        engine->rootContext()->setContextProperty("stuckMaker", &maker);
    }
    void cleanupTestCase() {
        info.reset();
        service.reset();
    }

  private:
    // The nested braces give choices an array of one object, so the body reads
    // {"choices":[{"message":{"role":"assistant","content":"..."}}]}.
    static QString answer(const char* content) {
        return QString::fromStdString(nlohmann::json{
            {"choices", {{{"message", {{"role", "assistant"}, {"content", content}}}}}}}
                                          .dump());
    }

    std::optional<testing::FakeService> service;
    std::optional<testing::TemporaryInfo> info;
    StuckFlowMaker maker{SystemAssistants::make(), MailPrograms::available,
                         [] { return std::nullopt; }};
};

} // namespace tonerwise

QUICK_TEST_MAIN_WITH_SETUP(stuck_on_device, tonerwise::Setup)
#include "OnDeviceTestMain.moc"
