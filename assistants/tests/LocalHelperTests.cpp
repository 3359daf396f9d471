#include "assistants/HelperPrompt.h"
#include "assistants/LanguageModel.h"
#include "assistants/LocalHelper.h"
#include "tests/support/HelperPrinting.h"
#include "tests/support/TemporaryInfo.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace tonerwise {
namespace {

using testing::TemporaryInfo;
using Unavailability = LanguageModel::Unavailability;

class FakeModel final : public LanguageModel {
  public:
    bool recentEnough = true;
    std::optional<Unavailability> reason;
    Response response = Answer{"Hello."};

    struct Call {
        std::string instructions;
        std::string prompt;
    };
    std::vector<Call> calls;

    bool systemIsRecentEnough() const override { return recentEnough; }
    std::optional<Unavailability> unavailability() const override { return reason; }
    QCoro::Task<Response> respond(std::string instructions, std::string prompt) override {
        calls.push_back({instructions, prompt});
        co_return response;
    }
};

class LocalHelperTest : public ::testing::Test {
  protected:
    void SetUp() override { SystemLanguageModel::replace(model); }
    void TearDown() override { SystemLanguageModel::replace(nullptr); }

    HelperOutcome ask(std::vector<HelperTurn> turns, std::vector<std::string> evidence = {}) {
        return QCoro::waitFor(LocalHelper().reply(std::move(turns), std::move(evidence)));
    }

    std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
    TemporaryInfo info{{{"TonerwiseSoftwareUpdateURL", "settings://software-update"},
                        {"TonerwiseIntelligenceSettingsURL", "settings://assistant"}}};
};

TEST_F(LocalHelperTest, EveryUnavailableRowInOrder) {
    struct Case {
        bool recentEnough;
        std::optional<Unavailability> reason;
        const char* phrase;
        LocalHelper::Unavailable record;
    };
    std::vector<Case> cases{
        {false,
         Unavailability::appleIntelligenceNotEnabled,
         "this computer needs a newer version of macOS",
         {"The free assistant needs macOS 26 or newer, and this computer is on something older.",
          "If a newer macOS is offered for this computer, Software Update will show it. If it "
          "isn't, this computer simply can't run that part — everything else here works exactly "
          "the same, and the things to try below fix most printers.",
          "Open Software Update", "settings://software-update"}},
        {true,
         Unavailability::deviceNotEligible,
         "this computer isn't new enough for it",
         {"This computer isn't new enough for the free assistant.",
          "It needs an Apple silicon Mac — an M1 or later. Nothing else here is affected: every "
          "check and every fix still works on this computer, and the things to try below fix "
          "most printers without any assistant at all."}},
        {true,
         Unavailability::appleIntelligenceNotEnabled,
         "Apple Intelligence is switched off in System Settings",
         {"Apple Intelligence is switched off on this computer.",
          "It's free and it's already installed — it just needs turning on. The button below "
          "opens the right settings page; switch on Apple Intelligence, then come back here.",
          "Open that setting for me", "settings://assistant"}},
        {true,
         Unavailability::modelNotReady,
         "your computer is still getting it ready — try again shortly",
         {"This computer is still getting the assistant ready.",
          "That's a one-off download Apple does in the background, and it usually takes a few "
          "minutes. Nothing is wrong. Try this screen again shortly."}},
        {true,
         Unavailability::other,
         "this computer can't do it at the moment",
         {"This computer can't run the free assistant at the moment.",
          "Everything else here still works, including the things to try below."}},
    };
    for (const auto& c : cases) {
        model->recentEnough = c.recentEnough;
        model->reason = c.reason;
        auto expected = HelperError::localUnavailable(c.phrase);
        EXPECT_EQ(LocalHelper::availability(), expected) << c.phrase;
        EXPECT_EQ(LocalHelper::unavailable(), c.record) << c.phrase;
        EXPECT_EQ(ask({{HelperTurn::Speaker::user, "Help"}}), HelperOutcome(expected)) << c.phrase;
    }
    EXPECT_TRUE(model->calls.empty()) << "no session is opened while the model is unavailable";
}

TEST_F(LocalHelperTest, PageTheInformationFileDoesNotNameHasNoButton) {
    TemporaryInfo noPages{{{"TonerwiseIntelligenceSettingsURL", ""}}};
    model->reason = Unavailability::appleIntelligenceNotEnabled;
    auto record = LocalHelper::unavailable();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->buttonLabel, std::nullopt);
    EXPECT_EQ(record->settingsURL, std::nullopt);
}

TEST_F(LocalHelperTest, WithoutAModelThisSystemIsUnavailableForAnotherReason) {
    SystemLanguageModel::replace(nullptr);
    EXPECT_EQ(LocalHelper::availability(),
              HelperError::localUnavailable("this computer can't do it at the moment"));
    EXPECT_EQ(LocalHelper::unavailable()->reason,
              "This computer can't run the free assistant at the moment.");
}

TEST_F(LocalHelperTest, AnswersWithTheInstructionsAndTheFlattenedConversation) {
    model->response = LanguageModel::Answer{"\n\n  Is the green light on?  \n\n"};
    std::vector<std::string> evidence{"Office: printer-state=3"};
    EXPECT_EQ(LocalHelper::availability(), std::nullopt);
    EXPECT_EQ(LocalHelper::unavailable(), std::nullopt);
    EXPECT_EQ(ask({{HelperTurn::Speaker::user, "It won't print."},
                   {HelperTurn::Speaker::helper, "Is it on?"},
                   {HelperTurn::Speaker::user, "Yes.\nIt hums."}},
                  evidence),
              HelperOutcome(HelperReply{"Is the green light on?", true}));
    ASSERT_EQ(model->calls.size(), 1u);
    EXPECT_EQ(model->calls[0].instructions, HelperPrompt::instructions(evidence));
    EXPECT_EQ(model->calls[0].prompt,
              "Them: It won't print.\nYou: Is it on?\nThem: Yes.\nIt hums.\nYou:");
}

TEST(LocalHelperPrompt, Layout) {
    EXPECT_EQ(LocalHelper::prompt({}), "\nYou:");
    EXPECT_EQ(LocalHelper::prompt({{HelperTurn::Speaker::user, "T"}}), "Them: T\nYou:");
    EXPECT_EQ(LocalHelper::prompt({{HelperTurn::Speaker::helper, " "}}), "You:  \nYou:");
}

TEST_F(LocalHelperTest, ModelFailureCarriesItsDescription) {
    model->response = LanguageModel::Failure{"The model's context window was exceeded."};
    EXPECT_EQ(ask({{HelperTurn::Speaker::user, "Help"}}),
              HelperOutcome(HelperError::failed("The model's context window was exceeded.")));
}

} // namespace
} // namespace tonerwise
