/*
 * Matches the first argument against the known mode words, carries out the one that fits, and
 * tells the caller through the returned bool whether a mode was handled. A replay is a chain: the
 * recording is read and decoded into a PrinterWorld, the rules diagnose it, and render turns the
 * diagnosis into text for printLine. Bad input ends in StandardStreams::exitWith, with 2 for a
 * missing argument and 1 for a file that can't be read or decoded.
 */
#include "CommandLineMode.h"

#include "StandardStreams.h"
#include "WholeFile.h"
#include "rules/Recording.h"
#include "rules/Rules.h"

#include <algorithm>

namespace tonerwise::CommandLineMode {

bool run(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return false;
    const std::string& mode = arguments.front();
    if (mode == "--dump") {
        // The flag counts at any position, so "--dump x --offline" is offline too; other extra
        // arguments are ignored.
        dump(std::find(arguments.begin(), arguments.end(), "--offline") != arguments.end());
        return true;
    }
    if (mode == "--replay") {
        // The code below relies on exitWith not returning, since arguments[1] doesn't exist here.
        if (arguments.size() < 2)
            StandardStreams::exitWith(2, "usage: tonerwise --replay <file.json>");
        replay(arguments[1]);
        return true;
    }
    if (mode == "--check") {
        check();
        return true;
    }
    return false;
}

PrinterWorld readRecording(const std::string& path) {
    // One byte past the longest recording is enough for the decoder to refuse it.
    auto bytes = WholeFile::read(path, Recording::maxSize + 1);
    if (!bytes)
        StandardStreams::exitWith(1, "can't read " + path);
    try {
        return Recording::decode(*bytes);
    } catch (const Recording::DecodingError& error) {
        StandardStreams::exitWith(1, std::string("not a Tonerwise recording: ") + error.what());
    }
}

void replay(const std::string& path) {
    StandardStreams::printLine(render(Rules::diagnose(readRecording(path))));
}

namespace {

void addFix(std::vector<std::string>& lines, std::string_view indent, const Finding& finding) {
    if (finding.fix)
        lines.push_back(std::string(indent) + "[ " + finding.fix->label() + " ]");
}

} // namespace

std::string render(const Diagnosis& diagnosis) {
    if (diagnosis.isEmpty())
        return "Your printer looks fine to me.";

    std::vector<std::string> lines;
    if (const auto& blocking = diagnosis.blocking()) {
        lines.push_back(blocking->headline);
        if (blocking->detail)
            lines.push_back("  " + *blocking->detail);
        if (blocking->confidence != Confidence::certain)
            lines.push_back("  (my best guess, not a certainty)");
        addFix(lines, "  ", *blocking);
    }
    if (const auto& others = diagnosis.others(); !others.empty()) {
        // The blank separator is only wanted after a blocking finding; without one, the text
        // starts with the heading itself.
        if (!lines.empty())
            lines.emplace_back();
        lines.push_back(others.size() == 1 ? "One other thing I noticed"
                                           : "Other things I noticed");
        for (const auto& finding : others) {
            lines.push_back("  \u00b7 " + finding.headline);
            if (finding.detail)
                lines.push_back("    " + *finding.detail);
            addFix(lines, "    ", finding);
        }
    }

    std::string text;
    for (const auto& line : lines) {
        // Compares addresses, not contents, so the empty separator line still gets its line feed.
        // The text ends without one, as printLine adds it.
        if (&line != &lines.front())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace tonerwise::CommandLineMode
