#include "StuckFlow.h"

#include "assistants/CloudHelper.h"
#include "assistants/LocalHelper.h"
#include "catalogue/Catalogue.h"
#include "desktop/Support.h"

namespace tonerwise {

StuckFlow::HelperMaker StuckFlow::systemHelpers() {
    return [](Choice choice) -> std::unique_ptr<Helper> {
        if (choice == Choice::cloud)
            return std::make_unique<CloudHelper>();
        return std::make_unique<LocalHelper>();
    };
}

StuckFlow::StuckFlow(Inputs inputs, HelperMaker helpers, MailPrograms::Check mailProgram,
                     QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)),
      // Opened for the assistants, the panel lands on the end of the list.
      walk_(inputs_.startAtHelpers), local_(new LocalOption(this)),
      conversations_(new Conversations(
          std::move(helpers),
          [this] {
              return Conversations::Context{walk_.openingMessage(), inputs_.evidence};
          },
          this)),
      support_(new SupportRequest(std::move(mailProgram), this)), face_(face()),
      cloudEnabled_(CloudHelper::proxy().has_value()) {
    connect(local_, &LocalOption::enabledChanged, this, &StuckFlow::localEnabledChanged);
    connect(local_, &LocalOption::subtitleChanged, this, &StuckFlow::localSubtitleChanged);
    connect(local_, &LocalOption::remedyChanged, this, &StuckFlow::localRemedyChanged);
    connect(local_, &LocalOption::settingsLabelChanged, this, &StuckFlow::settingsLabelChanged);
    connect(conversations_, &Conversations::chosenChanged, this, [this] {
        faceMaybeMoved(face_);
        emit conversationNoteChanged();
    });
    connect(conversations_, &Conversations::transcriptChanged, this, &StuckFlow::transcriptChanged);
    connect(conversations_, &Conversations::thinkingChanged, this, &StuckFlow::thinkingChanged);
    connect(conversations_, &Conversations::problemChanged, this, &StuckFlow::problemChanged);
    connect(conversations_, &Conversations::draftChanged, this, &StuckFlow::draftChanged);
    connect(conversations_, &Conversations::canSendChanged, this, &StuckFlow::canSendChanged);
    connect(support_, &SupportRequest::noteChanged, this, &StuckFlow::supportNoteChanged);
    connect(support_, &SupportRequest::statusChanged, this, &StuckFlow::supportStatusChanged);
    if (face_ == Face::Exhausted)
        local_->read();
}

void StuckFlow::follow(std::vector<std::string> evidence, std::optional<Diagnosis> diagnosis) {
    inputs_.evidence = std::move(evidence);
    inputs_.diagnosis = std::move(diagnosis);
}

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

QString StuckFlow::conversationNote() const {
    if (chosen() == Choice::local)
        return tr("This is happening on your computer. Nothing you type is sent anywhere.");
    return tr("What you type here is sent to our service to be answered.");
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

void StuckFlow::walk(bool (RemedyWalk::*step)()) {
    auto was = face();
    auto introduction = this->introduction();
    auto stepText = this->stepText();
    auto title = remedyTitle();
    auto detail = remedyDetail();
    if (!(walk_.*step)())
        return;
    faceMaybeMoved(was);
    if (this->introduction() != introduction)
        emit introductionChanged();
    if (this->stepText() != stepText)
        emit stepTextChanged();
    if (remedyTitle() != title)
        emit remedyTitleChanged();
    if (remedyDetail() != detail)
        emit remedyDetailChanged();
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
