/*
 * Chooses a headless mode by the first argument alone and writes its result through
 * StandardStreams. A recording is read, diagnosed and rendered here, while the modes that look at
 * the computer are handed to the caller's `live` function. render gathers the report as separate
 * lines and cleans each before joining them.
 */
#include "CommandLineMode.h"

#include "StandardStreams.h"
#include "rules/TerminalText.h"
#include "Usage.h"
#include "catalogue/Catalogue.h"
#include "recordings/RecordingFile.h"
#include "rules/Rules.h"

#include <algorithm>

namespace tonerwise::CommandLineMode {

bool run(const std::vector<std::string>& arguments, const LiveModes& live) {
    if (arguments.empty())
        return false;
    const std::string& mode = arguments.front();
    if (mode == "--dump") {
        // --offline counts wherever it stands; other extra arguments are ignored.
        live(std::find(arguments.begin(), arguments.end(), "--offline") != arguments.end()
                 ? LiveMode::offlineDump
                 : LiveMode::dump);
        return true;
    }
    if (mode == "--replay") {
        // exitWith doesn't return, so arguments[1] exists below. Status 2 marks wrong usage, 1 a
        // recording that can't be read.
        if (arguments.size() < 2)
            StandardStreams::exitWith(2, "usage: tonerwise --replay <file.json>");
        replay(arguments[1]);
        return true;
    }
    if (mode == "--check") {
        live(LiveMode::check);
        return true;
    }
    if (mode == "--help" || mode == "--version") {
        StandardStreams::printLine(mode == "--help" ? Usage::help() : Usage::version());
        return true;
    }
    return false;
}

void replay(const std::string& path) {
    auto read = RecordingFile::read(path);
    // This ends the process, so std::get below is not reached with an Unreadable.
    if (auto* unreadable = std::get_if<RecordingFile::Unreadable>(&read))
        StandardStreams::exitWith(1, unreadable->reason);
    StandardStreams::printLine(render(Rules::diagnose(std::get<PrinterWorld>(read))));
}

namespace {

void addFix(std::vector<std::string>& lines, std::string_view indent, const Finding& finding) {
    if (finding.fix)
        lines.push_back(std::string(indent) + "[ " + finding.fix->label() + " ]");
}

} // namespace

std::string render(const Diagnosis& diagnosis) {
    if (diagnosis.isEmpty())
        return Catalogue::tr("Your printer looks fine to me.");

    std::vector<std::string> lines;
    if (const auto& blocking = diagnosis.blocking()) {
        lines.push_back(blocking->headline);
        if (blocking->detail)
            lines.push_back("  " + *blocking->detail);
        if (blocking->confidence != Confidence::certain)
            lines.push_back(std::string("  ") + Catalogue::tr("(my best guess, not a certainty)"));
        addFix(lines, "  ", *blocking);
    }
    if (const auto& others = diagnosis.others(); !others.empty()) {
        // The blank line only separates: with no blocking finding the report starts at the
        // heading.
        if (!lines.empty())
            lines.emplace_back();
        lines.push_back(others.size() == 1 ? Catalogue::tr("One other thing I noticed")
                                           : Catalogue::tr("Other things I noticed"));
        for (const auto& finding : others) {
            lines.push_back("  \u00b7 " + finding.headline);
            if (finding.detail)
                lines.push_back("    " + *finding.detail);
            addFix(lines, "    ", finding);
        }
    }

    // Each line is ours; a line feed inside one came from data.
    std::string text;
    for (const auto& line : lines) {
        // Compares addresses, not wording, as two lines may read the same. The line feed goes
        // before each line but the first, so none trails.
        if (&line != &lines.front())
            text += '\n';
        // Cleaning must come before joining, or the separating line feeds would be replaced as
        // well.
        text += TerminalText::onOneLine(line);
    }
    return text;
}

} // namespace tonerwise::CommandLineMode
