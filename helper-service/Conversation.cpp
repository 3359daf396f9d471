/*
 * Checks a request body step by step, size first, then syntax, then shape, and stops at the first
 * failure with a reason for the sender. Both the document and each turn go through exactly(),
 * which refuses missing and additional members alike.
 */
#include "Conversation.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace helperservice {

namespace {
using nlohmann::json;

const BadRequest notAConversation{
    "expected an object of exactly \"instructions\" (a string) and \"turns\" (an array)"};
const BadRequest notATurn{"each turn must be an object of exactly \"speaker\" (\"user\" or "
                          "\"helper\") and \"text\" (a string)"};

// The members of an object that has exactly `names`, in that order; none otherwise.
std::optional<std::vector<const json*>> exactly(const json& object,
                                                std::initializer_list<const char*> names) {
    // Equal counts, with every name found below, leave no room for an unknown member. This needs
    // `names` to be distinct. The pointers returned lead into `object`, which must outlive them.
    if (!object.is_object() || object.size() != names.size())
        return std::nullopt;
    std::vector<const json*> members;
    for (const char* name : names) {
        auto member = object.find(name);
        if (member == object.end())
            return std::nullopt;
        members.push_back(&*member);
    }
    return members;
}

std::optional<Turn> turnOf(const json& item) {
    auto members = exactly(item, {"speaker", "text"});
    // Index 0 is "speaker" and 1 is "text", by the order of the names passed above.
    if (!members || !(*members)[0]->is_string() || !(*members)[1]->is_string())
        return std::nullopt;
    const auto& speaker = (*members)[0]->get_ref<const std::string&>();
    if (speaker != "user" && speaker != "helper")
        return std::nullopt;
    return Turn{speaker == "user" ? Speaker::user : Speaker::helper,
                (*members)[1]->get<std::string>()};
}

} // namespace

std::variant<Conversation, BadRequest> readConversation(const QByteArray& body) {
    // Measured before parsing, so an oversized body costs no parsing; exactly 262144 bytes still
    // pass.
    if (std::size_t(body.size()) > maxRequestBytes)
        return BadRequest{"the body is larger than 256 KiB"};
    auto document = json::parse(body.begin(), body.end(), nullptr, false);
    if (document.is_discarded())
        return BadRequest{"the body is not JSON"};
    auto members = exactly(document, {"instructions", "turns"});
    if (!members || !(*members)[0]->is_string() || !(*members)[1]->is_array())
        return notAConversation;
    const auto& turns = *(*members)[1];
    // 100 turns pass and 101 do not, before any text is copied.
    if (turns.size() > maxTurns)
        return BadRequest{"more than 100 turns"};
    Conversation conversation{(*members)[0]->get<std::string>(), {}};
    for (const auto& item : turns) {
        auto turn = turnOf(item);
        if (!turn)
            return notATurn;
        conversation.turns.push_back(std::move(*turn));
    }
    return conversation;
}

} // namespace helperservice
