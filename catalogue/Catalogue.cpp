#include "Catalogue.h"

#include <libintl.h>

namespace tonerwise::Catalogue {

const char* tr(const char* english) {
    return dgettext(domain, english);
}

const char* trn(const char* singular, const char* plural, unsigned long count) {
    return dngettext(domain, singular, plural, count);
}

std::string fill(std::string_view pattern,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    std::string out;
    out.reserve(pattern.size());
    std::size_t at = 0;
    while (at < pattern.size()) {
        const auto open = pattern.find('{', at);
        if (open == std::string_view::npos)
            break;
        const auto close = pattern.find('}', open + 1);
        if (close == std::string_view::npos)
            break;
        out.append(pattern, at, open - at);
        const auto name = pattern.substr(open + 1, close - open - 1);
        const auto* found =
            static_cast<const std::pair<std::string_view, std::string_view>*>(nullptr);
        for (const auto& value : values)
            if (value.first == name)
                found = &value;
        if (found)
            out.append(found->second);
        else
            out.append(pattern, open, close - open + 1);
        at = close + 1;
    }
    out.append(pattern, at);
    return out;
}

} // namespace tonerwise::Catalogue
