/*
 * Joins the remedy list, the two assistants and the support request into one panel state. The face
 * is worked out from the open conversation and the walk, and face_ only remembers the last one for
 * comparison. List buttons go through walk(), while conversations report through chosenChanged;
 * both end in faceMaybeMoved, which also has the on-device option read when the end of the list
 * appears.
 */
#include "StuckFlow.h"

#include "assistants/CloudHelper.h"
#include "catalogue/Catalogue.h"
#include "desktop/Support.h"
#include "window/Changed.h"

namespace tonerwise {

// The order of the members matters: face() reads walk_ and conversations_, so both must be
// declared before face_. The three parts are children of this object, which deletes them.
StuckFlow::StuckFlow(Inputs inputs, HelperMaker helpers, MailPrograms::Check mailProgram,
                     QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)),
      // Opened for the assistants, the panel lands on the end of the list.
      walk_(inputs_.startAtHelpers), local_(new LocalOption(this)),
      conversations_(new Conversations(
          std::move(helpers),
          [this] {
              // Runs at each question, not here, so a question carries the remedies tried and the
              // evidence as they stand by then.
              return Conversations::Context{walk_.openingMessage(), inputs_.evidence};
          },
          this)),
      support_(new SupportRequest(std::move(mailProgram), this)), face_(face()),
      cloudEnabled_(CloudHelper::proxy().has_value()) {
    // By the time the signal arrives the conversation has already changed and face() would give
    // the new face, so the remembered face_ serves as the old one.
    connect(conversations_, &Conversations::chosenChanged, this, [this] { faceMaybeMoved(face_); });
    // Opening on the end of the list is no change of face, so faceMaybeMoved would not start this
    // read.
    if (face_ == Face::Exhausted)
        local_->read();
}

// Emits nothing: the next question or report picks the new facts up, while a question already
// asked keeps its own copy.
void StuckFlow::follow(std::vector<std::string> evidence, std::optional<Diagnosis> diagnosis) {
    inputs_.evidence = std::move(evidence);
    inputs_.diagnosis = std::move(diagnosis);
}

// An open conversation comes first, whatever the walk says; closing it uncovers the face the walk
// gives.
StuckFlow::Face StuckFlow::face() const {
    if (conversations_->chosen())
        return Face::Conversation;
    if (!walk_.finished())
        return Face::RemedyStep;
    return Face::Exhausted;
}

QString StuckFlow::heading() const {
    if (inputs_.startAtHelpers)
        return tr("Two assistants can talk it through with you. Either is fine to use whenever you "
                  "like — you don't have to be stuck.");
    return tr("That's everything I know to try, and I'm not going to pretend I know what's "
              "wrong. Two ways I can keep going:");
}

QString StuckFlow::cloudSubtitle() const {
    if (!cloudEnabled_)
        return QString::fromUtf8(Catalogue::tr("Not set up on this computer."));
    return tr("Better at unusual problems. What you type is sent to our service to answer.");
}

void StuckFlow::didntHelp() {
    walk(&RemedyWalk::didntHelp);
}

void StuckFlow::skip() {
    walk(&RemedyWalk::skip);
}

void StuckFlow::startAgain() {
    walk(&RemedyWalk::startAgain);
}

void StuckFlow::chooseLocal() {
    // A disabled option does not react.
    if (local_->enabled())
        conversations_->choose(Choice::local);
}

void StuckFlow::chooseCloud() {
    // A disabled option does not react.
    if (cloudEnabled_)
        conversations_->choose(Choice::cloud);
}

void StuckFlow::sendSupport() {
    support_->send(report(), inputs_.diagnosis ? inputs_.diagnosis->status().printerName
                                               : std::string("help please"));
}

void StuckFlow::copySupport() {
    support_->copy(report());
}

StuckFlow::Shown StuckFlow::shown() const {
    return {walk_.introduction(), walk_.stepText(), walk_.title(), walk_.detail()};
}

// The old face and texts must be taken before the step, since both are computed from the walk.
// Saying no to the last remedy, for example, turns RemedyStep into Exhausted and empties the step
// text, title and detail.
void StuckFlow::walk(bool (RemedyWalk::*step)()) {
    auto was = face();
    auto before = shown();
    if (!(walk_.*step)())
        return;
    faceMaybeMoved(was);
    auto now = shown();
    announceChange(this, before, now, &Shown::introduction, &StuckFlow::introductionChanged);
    announceChange(this, before, now, &Shown::stepText, &StuckFlow::stepTextChanged);
    announceChange(this, before, now, &Shown::title, &StuckFlow::remedyTitleChanged);
    announceChange(this, before, now, &Shown::detail, &StuckFlow::remedyDetailChanged);
}

void StuckFlow::faceMaybeMoved(Face was) {
    face_ = face();
    if (face_ == was)
        return;
    if (face_ == Face::Exhausted)
        local_->read();
    emit faceChanged();
}

std::string StuckFlow::report() const {
    return Support::report(inputs_.diagnosis, inputs_.evidence, support_->note().toStdString());
}

} // namespace tonerwise
