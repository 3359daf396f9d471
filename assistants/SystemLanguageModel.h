// The language model on this computer: a local server speaking the
// OpenAI-style chat API (Ollama, llama.cpp's server, LM Studio, LocalAI) on a
// loopback address named by the information file. Nothing is sent anywhere
// else: an address that is not on this computer counts as no server at all.
#pragma once

#include "LanguageModel.h"

#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tonerwise::SystemLanguageModel {

// Ollama's address, where most people's local models are.
inline constexpr std::string_view defaultServer = "http://127.0.0.1:11434/v1";
// Loopback answers in milliseconds; the window waits no longer than this to
// learn whether the server is there.
inline constexpr std::chrono::milliseconds availabilityTimeout{333};
// A local model can take a minute on a laptop.
inline constexpr std::chrono::milliseconds answerTimeout = std::chrono::minutes(3);

// The server's base address under TonerwiseLocalModelURL (defaultServer when
// absent), or none unless the text as written is http or https on the host
// localhost, 127.x.x.x or [::1].
std::optional<QUrl> server();

// A model that can answer now.
struct Model {
    QUrl server;
    std::string name;
    bool operator==(const Model&) const = default;
};
using Availability = std::variant<Model, LanguageModel::Unavailability>;

// Asks the server afresh (GET <base>/models) for TonerwiseLocalModelName, or
// for the first model it lists when no name is given.
QCoro::Task<Availability> awaitAvailability();
// The same, for callers that cannot wait asynchronously: blocks for at most
// availabilityTimeout. The exchange runs on a thread of its own, so the
// caller's event loop does not run meanwhile.
Availability availability();

// One prompt answered by `model` (POST <base>/chat/completions), the
// instructions as its system message.
QCoro::Task<LanguageModel::Response> respond(Model model, std::string instructions,
                                             std::string prompt);

} // namespace tonerwise::SystemLanguageModel
