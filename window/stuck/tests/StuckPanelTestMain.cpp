// The panel's QML tests: a real engine over the real flow, with the on-device
// assistant on a fake language model, which the tests steer through `desk`.
#include "assistants/SystemLanguageModel.h"
#include "tests/support/FakeLanguageModel.h"
#include "tests/support/TemporaryInfo.h"
#include "window/SystemAssistants.h"
#include "window/stuck/StuckFlowMaker.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest>
#include <nlohmann/json.hpp>
#include <optional>

Q_IMPORT_QML_PLUGIN(Tonerwise_WindowPlugin)

namespace tonerwise {

class Desk : public QObject {
    Q_OBJECT
    Q_PROPERTY(int questions READ questions)
    // Who holds the model: the desk, the system's place, and each question on its way.
    Q_PROPERTY(int modelHolders READ modelHolders)

  public:
    std::shared_ptr<testing::FakeLanguageModel> model =
        std::make_shared<testing::FakeLanguageModel>();

    int questions() const { return int(model->prompts.size()); }
    int modelHolders() const { return int(model.use_count()); }
    // The on-device model is ready, or still downloading.
    Q_INVOKABLE void setModelReady(bool ready) {
        model->reason =
            ready ? std::nullopt : std::optional(LanguageModel::Unavailability::modelNotReady);
    }
    Q_INVOKABLE void holdAnswers(bool hold) { model->holding = hold; }
    // Every answer from now on.
    Q_INVOKABLE void answer(const QString& text) {
        model->script = {LanguageModel::Answer{text.toStdString()}};
    }
    Q_INVOKABLE void releaseAnswers() { model->release(); }
    // The online assistant's service is set up (at an address no test asks), or not.
    Q_INVOKABLE void setOnlineService(bool present) {
        info.reset();
        info.emplace(present ? nlohmann::json{{"TonerwiseHelperURL", "http://localhost:9/"}}
                             : nlohmann::json::object());
    }

  private:
    std::optional<testing::TemporaryInfo> info;
};

class Setup : public QObject {
    Q_OBJECT

  public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath("qrc:/");
        SystemLanguageModel::replace(desk.model);
        engine->rootContext()->setContextProperty("desk", &desk);
        engine->rootContext()->setContextProperty("stuckMaker", &maker);
    }
    void cleanupTestCase() { SystemLanguageModel::replace(nullptr); }

  private:
    Desk desk;
    StuckFlowMaker maker{SystemAssistants::make(), MailPrograms::available,
                         [] { return std::nullopt; }};
};

} // namespace tonerwise

QUICK_TEST_MAIN_WITH_SETUP(stuck_panel, tonerwise::Setup)
#include "StuckPanelTestMain.moc"
