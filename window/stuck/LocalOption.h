// The on-device assistant as the end of the list offers it. It is read once
// each time the end of the list shows, so that its parts agree and the
// assistant (which may ask a server) is asked only when the option is on
// screen.
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

namespace tonerwise {

class LocalOption : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A still-stuck flow holds the on-device option")

    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY subtitleChanged)
    Q_PROPERTY(QString remedy READ remedy NOTIFY remedyChanged)
    Q_PROPERTY(QString settingsLabel READ settingsLabel NOTIFY settingsLabelChanged)

  public:
    explicit LocalOption(QObject* parent = nullptr);

    bool enabled() const { return state_.enabled; }
    QString subtitle() const { return state_.subtitle; }
    QString remedy() const { return state_.remedy; }               // empty: none
    QString settingsLabel() const { return state_.settingsLabel; } // empty: no settings button

    // Looks at the assistant afresh; a later look supersedes this one.
    QCoro::Task<> read();
    Q_INVOKABLE void openSettings() const;

  signals:
    void enabledChanged();
    void subtitleChanged();
    void remedyChanged();
    void settingsLabelChanged();

  private:
    struct State {
        bool enabled = false;
        QString subtitle;
        QString remedy;
        QString settingsLabel;
        QString settingsAddress;
        bool operator==(const State&) const = default;
    };
    void set(State state);

    State state_;
    int reads_ = 0; // the latest look
};

} // namespace tonerwise
