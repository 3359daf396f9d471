// The language model on this computer: a local server speaking the
// OpenAI-style chat API (Ollama, llama.cpp's server, LM Studio, LocalAI) on a
// loopback address named by the information file. Nothing is sent anywhere
// else: an address that is not on this computer counts as no server at all.
#pragma once

#include "LanguageModel.h"

#include <QUrl>
#include <chrono>
#include <optional>
#include <string_view>

namespace tonerwise {

class LocalModelServer final : public LanguageModel {
  public:
    // Ollama's address, where most people's local models are.
    static constexpr std::string_view defaultAddress = "http://127.0.0.1:11434/v1";
    // Loopback answers in milliseconds; the window waits no longer than this
    // to learn whether the server is there.
    static constexpr std::chrono::milliseconds availabilityTimeout{333};
    // A local model can take a minute on a laptop.
    static constexpr std::chrono::milliseconds answerTimeout = std::chrono::minutes(3);

    // The base address under TonerwiseLocalModelURL (defaultAddress when
    // absent), or none unless the text as written is http or https on the host
    // localhost, 127.x.x.x or [::1].
    static std::optional<QUrl> address();

    // GET <base>/models, for TonerwiseLocalModelName or, when no name is
    // given, for any model. The synchronous form runs the exchange on a thread
    // of its own, so the caller's event loop does not run meanwhile.
    QCoro::Task<std::optional<Unavailability>> awaitUnavailability() const override;
    // POST <base>/chat/completions to the model named, or else the first one
    // listed, with the instructions as the system message.
    QCoro::Task<Response> respond(std::string instructions, std::string prompt) override;
};

} // namespace tonerwise
