/*
 * Turns each kind of HelperError into the sentence the user reads, by visiting the variant with
 * one overload per alternative. An alternative added to the variant needs an overload here, or
 * std::visit won't compile.
 */
#include "HelperError.h"

namespace tonerwise {

namespace {
struct Sentence {
    std::string operator()(const HelperError::LocalUnavailable& error) const {
        return "The helper on this computer isn't available — " + error.reason + ".";
    }
    std::string operator()(const HelperError::Failed& error) const {
        return "That didn't work: " + error.description;
    }
    std::string operator()(const HelperError::Offline&) const {
        return "I couldn't reach the service. That's usually just no internet.";
    }
};
} // namespace

std::string HelperError::sentence() const {
    return std::visit(Sentence{}, kind);
}

} // namespace tonerwise
