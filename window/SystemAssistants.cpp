/*
 * The returned maker keeps no state: each call builds a new helper for the caller to own, local
 * for any choice but cloud.
 */
#include "SystemAssistants.h"

#include "assistants/CloudHelper.h"
#include "assistants/LocalHelper.h"

namespace tonerwise::SystemAssistants {

StuckFlow::HelperMaker make() {
    return [](StuckFlow::Choice choice) -> std::unique_ptr<Helper> {
        if (choice == StuckFlow::Choice::cloud)
            return std::make_unique<CloudHelper>();
        return std::make_unique<LocalHelper>();
    };
}

} // namespace tonerwise::SystemAssistants
