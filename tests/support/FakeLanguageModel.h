// A language model for the on-device assistant in tests: it answers from a
// script, records every prompt, and can hold its answers back until released.
#pragma once

#include "assistants/LanguageModel.h"

#include <QCoroSignal>
#include <QObject>
#include <algorithm>
#include <string>
#include <vector>

namespace tonerwise::testing {

class FakeLanguageModel : public QObject, public LanguageModel {
    Q_OBJECT

  public:
    std::optional<Unavailability> reason; // none: the model can answer
    std::vector<Response> script{Answer{"Is the printer's light on?"}}; // the last one repeats
    bool holding = false;
    std::vector<std::string> prompts;
    std::vector<std::string> instructions;
    mutable int availabilityReads = 0;

    // Lets every held answer go, oldest first.
    void release() { emit released(); }

    QCoro::Task<std::optional<Unavailability>> awaitUnavailability() const override {
        ++availabilityReads;
        co_return reason;
    }
    QCoro::Task<Response> respond(std::string instructionText, std::string prompt) override {
        instructions.push_back(std::move(instructionText));
        prompts.push_back(std::move(prompt));
        auto response = script.at(std::min(prompts.size(), script.size()) - 1);
        if (holding)
            co_await qCoro(this, &FakeLanguageModel::released);
        co_return response;
    }

  signals:
    void released();
};

} // namespace tonerwise::testing
