// Runs the screen's Qt Quick tests. QML cannot make the window's model, so the
// tests ask `bench` for one over fake services.
#include "FakeServices.h"
#include "rules/Recording.h"
#include "window/DiagnosisModel.h"
#include "window/SystemAssistants.h"
#include "window/stuck/StuckFlowMaker.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <memory>
#include <vector>

Q_IMPORT_QML_PLUGIN(Tonerwise_WindowPlugin)

using namespace tonerwise;

class Bench : public QObject {
    Q_OBJECT
    // The labels of the fixes carried out, in order.
    Q_PROPERTY(QStringList applied READ applied NOTIFY appliedChanged)
    // The still-stuck panel's flows, over the diagnosis of the latest model.
    Q_PROPERTY(tonerwise::StuckFlowMaker* stuckFlows READ stuckFlows CONSTANT)

  public:
    // A model whose every check ends with `recording` (an example's name or
    // the JSON of a world) once the event loop runs, unless checks are held.
    Q_INVOKABLE tonerwise::DiagnosisModel* model(const QString& recording) {
        world_ = recording.startsWith('{') ? Recording::decode(recording.toStdString())
                                           : testing::example(recording.toStdString());
        model_.reset();
        fake_ = std::make_unique<testing::FakeServices>();
        holding_ = false;
        releaseFixes();
        model_ = std::make_unique<DiagnosisModel>(services());
        // Returned to QML, it would otherwise be the garbage collector's.
        QQmlEngine::setObjectOwnership(model_.get(), QQmlEngine::CppOwnership);
        return model_.get();
    }
    // Checks from now on wait for releaseChecks().
    Q_INVOKABLE void holdChecks() { holding_ = true; }
    Q_INVOKABLE void releaseChecks() {
        holding_ = false;
        finishAll();
    }
    // Fixes from now on run until releaseFixes(), which ends them with what
    // fixes report.
    Q_INVOKABLE void holdFixes() { holdingFixes_ = true; }
    Q_INVOKABLE void releaseFixes() {
        holdingFixes_ = false;
        for (auto& fix : heldFixes_) {
            fix->addResult(fake_->outcome);
            fix->finish();
        }
        heldFixes_.clear();
    }
    // What every fix from now on reports.
    Q_INVOKABLE void fixesFail(const QString& reason) {
        fake_->outcome = Fixes::Outcome::failed(reason.toStdString());
    }
    Q_INVOKABLE void fixesAreRefused() { fake_->outcome = Fixes::Outcome::notPermitted(); }

    StuckFlowMaker* stuckFlows() { return &stuckFlows_; }

    QStringList applied() const {
        QStringList labels;
        for (const auto& fix : fake_->applied)
            labels << QString::fromStdString(fix.label());
        return labels;
    }

  signals:
    void appliedChanged();

  private:
    Services services() {
        auto inner = fake_->services();
        return {[this, collect = inner.collect] {
                    auto future = collect();
                    if (!holding_)
                        QMetaObject::invokeMethod(this, &Bench::finishAll, Qt::QueuedConnection);
                    return future;
                },
                [this, apply = inner.apply](const Fix& fix) {
                    auto outcome = apply(fix);
                    emit appliedChanged();
                    if (!holdingFixes_)
                        return outcome;
                    heldFixes_.push_back(std::make_shared<QPromise<Fixes::Outcome>>());
                    heldFixes_.back()->start();
                    return heldFixes_.back()->future();
                }};
    }
    void finishAll() {
        for (std::size_t i = 0; i < fake_->checksStarted(); ++i)
            fake_->finishCheck(i, world_);
    }

    PrinterWorld world_;
    bool holding_ = false;
    bool holdingFixes_ = false;
    std::vector<std::shared_ptr<QPromise<Fixes::Outcome>>> heldFixes_;
    std::unique_ptr<testing::FakeServices> fake_;
    std::unique_ptr<DiagnosisModel> model_;
    StuckFlowMaker stuckFlows_{SystemAssistants::make(), MailPrograms::available, [this] {
                                   return model_ ? model_->copyOfDiagnosis() : std::nullopt;
                               }};
};

class Setup : public QObject {
    Q_OBJECT
  public slots:
    void applicationAvailable() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("bench"), &bench_);
    }

  private:
    Bench bench_;
};

QUICK_TEST_MAIN_WITH_SETUP(screen, Setup)
#include "ScreenTestMain.moc"
