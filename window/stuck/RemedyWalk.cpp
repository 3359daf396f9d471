/*
 * Walks the list of remedies with one piece of state, the set of ids already tried. The current
 * remedy is never stored: each text asks Remedies::next for it again, so the texts agree with one
 * another. The steps change the set through setTried, whose answer tells StuckFlow whether there
 * is anything to announce.
 */
#include "RemedyWalk.h"

#include "StuckText.h"
#include "catalogue/Catalogue.h"
#include "rules/Remedies.h"
#include "rules/Text.h"
#include "window/Changed.h"

namespace tonerwise {

using StuckText::qt;
using StuckText::tr;

namespace {
std::set<std::string> allRemedyIds() {
    std::set<std::string> ids;
    for (const auto& remedy : Remedies::all())
        ids.insert(remedy.id);
    return ids;
}
} // namespace

RemedyWalk::RemedyWalk(bool atTheEnd) {
    if (atTheEnd)
        tried_ = allRemedyIds();
}

bool RemedyWalk::finished() const {
    return !Remedies::next(tried_);
}

QString RemedyWalk::introduction() const {
    if (tried_.empty())
        return tr("I can't see what's wrong from here — but there are a few things that fix most "
                  "printers. Let's go through them.");
    return tr("Right, next one.");
}

QString RemedyWalk::stepText() const {
    auto remedy = Remedies::next(tried_);
    if (!remedy)
        return {};
    auto position = Remedies::position(*remedy);
    return tr("Step %1 of %2").arg(position.step).arg(position.total);
}

QString RemedyWalk::title() const {
    auto remedy = Remedies::next(tried_);
    return remedy ? qt(Catalogue::tr(remedy->title.c_str())) : QString();
}

QString RemedyWalk::detail() const {
    auto remedy = Remedies::next(tried_);
    return remedy ? qt(Catalogue::tr(remedy->detail.c_str())) : QString();
}

bool RemedyWalk::didntHelp() {
    auto remedy = Remedies::next(tried_);
    if (!remedy)
        return false;
    // The step edits a copy because setTried compares it with tried_; inserting in place would
    // leave no difference to find, and the flow would announce nothing.
    auto tried = tried_;
    tried.insert(remedy->id);
    return setTried(std::move(tried));
}

// Goes to the end of the list, not just past the current remedy; false when every id was already
// in the set.
bool RemedyWalk::skip() {
    return setTried(allRemedyIds());
}

// False when nothing has been tried yet, as the empty set then equals the old one.
bool RemedyWalk::startAgain() {
    return setTried({});
}

std::string RemedyWalk::openingMessage() const {
    if (tried_.empty())
        return tr("My printer still won't print. The automatic checks found nothing.")
            .toStdString();
    // English titles run on in the sentence in small letters; other languages
    // keep their own capitals (German nouns).
    bool english = Catalogue::language().empty();
    std::string titles;
    // Going through Remedies::all() keeps the list's own order; the set would give the ids sorted.
    // In English, titles "Check A" and "Check B" come out as "check a; check b".
    for (const auto& remedy : Remedies::all()) {
        if (!tried_.contains(remedy.id))
            continue;
        if (!titles.empty())
            titles += "; ";
        std::string title = Catalogue::tr(remedy.title.c_str());
        titles += english ? text::lowercased(title) : title;
    }
    // TRANSLATORS: the first message sent to an assistant, as the user's own
    // words; %1 lists the things already tried, separated by "; ".
    return tr("My printer still won't print. The automatic checks found nothing. I've already "
              "tried: %1.")
        .arg(qt(titles))
        .toStdString();
}

bool RemedyWalk::setTried(std::set<std::string> tried) {
    return changed(tried_, std::move(tried));
}

} // namespace tonerwise
