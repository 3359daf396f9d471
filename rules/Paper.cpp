/*
 * Compares the default queue's paper with the computer's and reports when one is A4 and the other
 * Letter. The paper function turns both media names into a PaperSize through paperSize, and
 * wrongPaper builds the finding, using mediaName to spell the size the queue is to be switched to.
 */
#include "Paper.h"

#include "catalogue/Catalogue.h"

#include <algorithm>
#include <cctype>

namespace tonerwise::Rules {

namespace {

bool startsWithFolded(std::string_view text, std::string_view prefix) {
    // The length test has to come first: std::equal reads prefix.size() characters from text and
    // would run past the end of a shorter one.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values other than EOF, and a plain char
               // can be negative, hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool equalsFolded(std::string_view text, std::string_view word) {
    return text.size() == word.size() && startsWithFolded(text, word);
}

Finding wrongPaper(const Queue& queue, PaperSize queuePaper, const PrinterWorld& world) {
    // The caller has checked that the two sizes differ, so the queue's size alone gives the
    // computer's: a Letter queue means A4 here, and the fix then sets iso_a4_210x297mm.
    bool letter = queuePaper == PaperSize::letter;
    return {
        .id = "wrong-paper",
        .severity = Severity::degrading,
        .confidence = Confidence::certain,
        .glyph = Glyph::paper,
        .headline = letter ? Catalogue::tr("Your printer is set up for Letter paper")
                           : Catalogue::tr("Your printer is set up for A4 paper"),
        .detail =
            letter
                ? Catalogue::tr("You use A4 here, so pages may come out cut off or too small.")
                : Catalogue::tr("You use Letter here, so pages may come out cut off or too small."),
        .evidence = {queue.name + ": media-default " + queue.paper,
                     "this computer's paper: " + world.paper},
        .fix = Fix::usePaper(queue.name,
                             std::string(mediaName(letter ? PaperSize::a4 : PaperSize::letter)))};
}

} // namespace

std::optional<PaperSize> paperSize(std::string_view mediaName) {
    // A media name may carry a variant after a dot ("iso_a4_210x297mm.Borderless").
    if (startsWithFolded(mediaName, "iso_a4_") || equalsFolded(mediaName, "a4"))
        return PaperSize::a4;
    if (startsWithFolded(mediaName, "na_letter_") || equalsFolded(mediaName, "letter"))
        return PaperSize::letter;
    return std::nullopt;
}

std::string_view mediaName(PaperSize size) {
    return size == PaperSize::a4 ? "iso_a4_210x297mm" : "na_letter_8.5x11in";
}

namespace families {

std::vector<Finding> paper(const PrinterWorld& world) {
    const Queue* q = world.defaultQueue();
    if (!q)
        return {};
    auto queuePaper = paperSize(q->paper);
    auto ours = paperSize(world.paper);
    // A size that is neither A4 nor Letter, on either side, gives no finding: "iso_a5_148x210mm"
    // against "A4" is passed over.
    if (!queuePaper || !ours || *queuePaper == *ours)
        return {};
    return {wrongPaper(*q, *queuePaper, world)};
}

} // namespace families

} // namespace tonerwise::Rules
