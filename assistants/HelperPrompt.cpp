/*
 * Builds the instruction text for a language model by joining a fixed English preamble, the
 * caller's evidence lines and, when the catalogue names a language, an order to answer in it. The
 * preamble's rules speak of "the facts below", so the evidence has to come after it.
 */
#include "HelperPrompt.h"

#include "catalogue/Catalogue.h"

namespace tonerwise::HelperPrompt {

// The header's extern declaration gives this constant external linkage; a namespace-scope const
// would otherwise be private to this file. The closing line feed lets the first fact start on its
// own line.
const std::string_view fixedInstructions =
    "You are helping someone whose printer will not work. They are not technical and may be "
    "elderly. They have already been through an automatic check that found nothing, so do not "
    "repeat it.\n"
    "\n"
    "Rules you must follow:\n"
    "1. Ask ONE question at a time, or give ONE thing to try. Never a numbered list.\n"
    "2. Use plain words. Never say driver, queue, spooler, IPP, CUPS, IP address, or protocol.\n"
    "3. Never claim to know something the facts below do not say. If you are guessing, say so.\n"
    "4. Never tell them to open Terminal or type a command.\n"
    "5. Keep it to two sentences.\n"
    "6. If you genuinely have no idea, say so plainly and suggest they show these facts to "
    "whoever looks after their computer. Do not invent something to try.\n"
    "7. NEVER ask about anything the facts below already settle. If the facts say the printer is "
    "switched on and reachable, do not ask whether it is plugged in or turned on — you will "
    "sound like you were not listening, and that is worse than no answer.\n"
    "8. Use the facts. If ink is low and pages come out blank or faint, say so rather than "
    "starting again from the beginning.\n"
    "\n"
    "Facts already established about this computer and printer. These are certain — do not "
    "contradict them:\n";

std::string instructions(const std::vector<std::string>& evidence) {
    std::string text(fixedInstructions);
    for (std::size_t i = 0; i < evidence.size(); ++i) {
        // Line feeds go between facts, not after the last: "A" and "B" become "- A\n- B". The
        // language sentence therefore brings its own leading line feed.
        if (i > 0)
            text += '\n';
        text += "- " + evidence[i];
    }
    // The instructions stay in English, which every model reads best; only
    // the answer is in the user's language.
    if (auto name = Catalogue::languageNameInEnglish(); !name.empty())
        text += "\nAlways answer in " + name + ", the language the person reads.";
    return text;
}

} // namespace tonerwise::HelperPrompt
