/*
 * Hands the joining of names to the catalogue, which knows the language.
 */
#include "List.h"

#include "catalogue/Catalogue.h"

namespace tonerwise::Rules {

std::string list(const std::vector<std::string>& items) {
    return Catalogue::list(items);
}

} // namespace tonerwise::Rules
