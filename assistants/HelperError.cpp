#include "HelperError.h"

#include "catalogue/Catalogue.h"

namespace tonerwise {

namespace {
struct Sentence {
    std::string operator()(const HelperError::LocalUnavailable& error) const {
        // The whole sentences are in the catalogue (LocalHelper.cpp): the
        // English one is the message id.
        auto english = "The helper on this computer isn't available — " + error.reason + ".";
        return Catalogue::tr(english.c_str());
    }
    std::string operator()(const HelperError::Failed& error) const {
        // TRANSLATORS: under a conversation with an assistant; {description}
        // is the technical reason, in English.
        return Catalogue::fill(Catalogue::tr("That didn't work: {description}"),
                               {{"description", error.description}});
    }
    std::string operator()(const HelperError::Offline&) const {
        return Catalogue::tr("I couldn't reach the service. That's usually just no internet.");
    }
};
} // namespace

std::string HelperError::sentence() const {
    return std::visit(Sentence{}, kind);
}

} // namespace tonerwise
