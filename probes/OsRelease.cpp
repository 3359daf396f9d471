/*
 * Reads an os-release file into memory, scans it line by line for ID and ID_LIKE, and gives the
 * names as one list with the ID first. contents limits the size, unquoted undoes the shell
 * quoting, and read puts the two values together.
 */
#include "OsRelease.h"

#include <fstream>
#include <optional>
#include <sstream>

namespace tonerwise::OsRelease {

namespace {

constexpr std::size_t largest = 64 * 1024;

std::optional<std::string> contents(std::string_view path) {
    std::ifstream in{std::string(path), std::ios::binary};
    if (!in)
        return std::nullopt;
    // Asks for one byte past the limit: a file of exactly 65536 bytes passes, and a longer one
    // shows itself by filling the buffer.
    std::string text(largest + 1, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(in.gcount()));
    if (text.size() > largest)
        return std::nullopt;
    return text;
}

// A value as a shell would read it: within double quotes a backslash
// escapes the next character, within single quotes nothing is escaped.
std::string unquoted(std::string_view raw) {
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                out += c;
        } else if (c == '\\' && i + 1 < raw.size()) {
            // Taken as it stands, so an escaped quote does not open or close anything. A backslash
            // that ends the text has nothing to escape and is kept.
            out += raw[++i];
        } else if (c == '"') {
            quote = quote ? 0 : '"';
        } else if (c == '\'' && !quote) {
            quote = '\'';
        } else if (!quote && (c == ' ' || c == '\t' || c == '#')) {
            // Outside quotes a blank or "#" ends the value: "debian" # note gives debian.
            break;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

std::vector<std::string> read(const std::string& text) {
    std::string id;
    std::string like;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        auto eq = line.find('=', start);
        if (eq == std::string::npos)
            continue;
        auto key = std::string_view(line).substr(start, eq - start);
        auto value = unquoted(std::string_view(line).substr(eq + 1));
        // When a key appears twice the later line wins, as in a shell.
        if (key == "ID")
            id = value;
        else if (key == "ID_LIKE")
            like = value;
    }
    // ID_LIKE without an ID gives nothing, so callers can take the first entry as the ID.
    if (id.empty())
        return {};
    std::vector<std::string> out{id};
    for (auto& word : words(like))
        out.push_back(std::move(word));
    return out;
}

} // namespace

std::vector<std::string> distribution(std::string_view first, std::string_view fallback) {
    // The first file that exists decides, readable or not.
    if (auto text = contents(first))
        return read(*text);
    // Reached when the first file cannot be opened or is over the limit, but not when it was read
    // and names no ID.
    if (auto text = contents(fallback))
        return read(*text);
    return {};
}

} // namespace tonerwise::OsRelease
