/*
 * Asks whether the on-device assistant can be used and holds the answer as one state. read() first
 * publishes a disabled waiting state, then replaces it whole once the answer arrives. Both go
 * through set(), the one place that writes the state and announces what differs.
 */
#include "LocalOption.h"

#include "StuckText.h"
#include "assistants/LocalHelper.h"
#include "desktop/Workspace.h"
#include "window/Changed.h"

#include <QPointer>
#include <QUrl>
#include <optional>

namespace tonerwise {

using StuckText::qt;
using StuckText::tr;

namespace {

// The settings page the unavailable on-device assistant offers, when there is
// one to open: a label and an address that reads as a whole URL.
std::optional<QUrl> settingsPage(const LocalHelper::Unavailable& record) {
    if (!record.buttonLabel || !record.settingsURL)
        return std::nullopt;
    QUrl url(qt(*record.settingsURL), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

} // namespace

LocalOption::LocalOption(QObject* parent) : QObject(parent) {}

QCoro::Task<> LocalOption::read() {
    // Each look takes a number: if a second starts while the first waits, the first resumes
    // holding 1 against a count of 2 and drops its answer.
    auto read = ++reads_;
    set({.subtitle = tr("Seeing whether it's ready…")});
    QPointer<LocalOption> self(this);
    auto record = co_await LocalHelper::awaitUnavailable();
    // The object may be gone after the wait, so self is tested before the member reads_ is
    // touched.
    if (!self || read != reads_)
        co_return;
    if (!record) {
        set({.enabled = true,
             .subtitle =
                 tr("Free, and nothing you type leaves this computer. Nothing to download.")});
        co_return;
    }
    State state{.subtitle = qt(record->reason), .remedy = qt(record->remedy)};
    if (auto page = settingsPage(*record)) {
        state.settingsLabel = qt(*record->buttonLabel);
        state.settingsAddress = page->toString();
    }
    set(std::move(state));
}

void LocalOption::openSettings() const {
    if (!state_.settingsAddress.isEmpty())
        Workspace::open(state_.settingsAddress.toStdString());
}

void LocalOption::set(State state) {
    // The new state is in place before the first signal, so a slot reading any property sees the
    // new values.
    auto was = std::exchange(state_, std::move(state));
    announceChange(this, was, state_, &State::enabled, &LocalOption::enabledChanged);
    announceChange(this, was, state_, &State::subtitle, &LocalOption::subtitleChanged);
    announceChange(this, was, state_, &State::remedy, &LocalOption::remedyChanged);
    announceChange(this, was, state_, &State::settingsLabel, &LocalOption::settingsLabelChanged);
}

} // namespace tonerwise
