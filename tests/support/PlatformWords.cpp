/*
 * Finds platform names with two regular expressions, one that minds case and one that does not,
 * and merges their hits by position. The assertion turns a non-empty list into a failure that
 * quotes each hit and then the text.
 */
#include "PlatformWords.h"

#include <algorithm>
#include <regex>

namespace tonerwise::testing {

std::vector<std::string> otherPlatformWords(std::string_view text) {
    // "Mac" keeps its case: "MAC address" is a network term, not the platform.
    static const std::regex mac(R"(\bMacs?\b)");
    static const std::regex others(R"(\b(macOS|Apple|System\s+Settings)\b)", std::regex::icase);
    std::vector<std::pair<std::ptrdiff_t, std::string>> found;
    // The regex iterators point into this string, so it has to live as long as the loops.
    std::string subject(text);
    for (const auto* words : {&mac, &others})
        for (std::sregex_iterator at(subject.begin(), subject.end(), *words), end; at != end; ++at)
            found.emplace_back(at->position(), at->str());
    // Hits arrive grouped by expression, not by place: in "Apple or Mac", Mac is found first at 9,
    // then Apple at 0.
    std::sort(found.begin(), found.end());
    std::vector<std::string> words;
    for (auto& [position, word] : found)
        words.push_back(std::move(word));
    return words;
}

::testing::AssertionResult namesNoOtherPlatform(std::string_view text) {
    auto words = otherPlatformWords(text);
    if (words.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "names another platform (";
    for (std::size_t i = 0; i < words.size(); ++i)
        failure << (i > 0 ? ", " : "") << '"' << words[i] << '"';
    return failure << "): " << text;
}

} // namespace tonerwise::testing
