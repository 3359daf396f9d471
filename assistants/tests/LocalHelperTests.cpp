/*
 * Runs LocalHelper and LocalModelServer against fake chat servers on loopback, from the address
 * rule through the model list to the final answer. Most tests start a FakeService with a script of
 * answers, name it in a TemporaryInfo, wait for the outcome and then take the recorded requests
 * off the service in the order they came. A reply that succeeds makes three requests, two for the
 * model list and one for the chat; one that finds no usable model makes a single request at most.
 * The last test runs again in a network namespace of its own to show that addresses elsewhere are
 * not even tried.
 */
#include "assistants/HelperPrompt.h"
#include "assistants/LocalHelper.h"
#include "assistants/LocalModelServer.h"
#include "tests/support/AvahiNetwork.h"
#include "tests/support/AwaitHere.h"
#include "tests/support/FakeService.h"
#include "tests/support/HelperPrinting.h"
#include "tests/support/ResidentMemory.h"
#include "tests/support/TemporaryInfo.h"

#include <QCoroTask>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tonerwise {
namespace {

using nlohmann::json;
using testing::FakeService;
using testing::TemporaryInfo;

// "tiny" comes first, so it is the model expected when no name is set, and "big" can only be
// reached by name. The second entry has an id alone, which is enough.
const char* const models =
    R"({"object":"list","data":[{"id":"tiny","object":"model"},{"id":"big"}]})";
// The content is padded with spaces and line feeds, so a test that gets the bare question back has
// also seen the trimming.
const char* const answered =
    R"({"choices":[{"index":0,"message":{"role":"assistant","content":"\n  Is the green light on?  \n"}}]})";
const std::string helpPage = "https://help.example/local-model";

// The full record, with both the button and its address. The rows for other reasons leave those
// two out.
const LocalHelper::Unavailable noServerRow{
    "This computer hasn't got an assistant of its own set up.",
    "The free assistant needs a language model running on this computer, such as Ollama. "
    "Nothing else here is affected: every check and every fix still works, and the list of "
    "things to try fixes most printers without any assistant at all.",
    "Show me how", helpPage};
// The same state in the short form that goes into HelperError::localUnavailable when a reply is
// asked for anyway.
const char* const noServerPhrase = "there is no assistant set up on this computer";

HelperOutcome ask(std::vector<HelperTurn> turns = {{HelperTurn::Speaker::user, "Help"}},
                  std::vector<std::string> evidence = {}) {
    return testing::awaitHere(LocalHelper().reply(std::move(turns), std::move(evidence)));
}

// Ends in "/v1", so the requests arrive as /v1/models and /v1/chat/completions, the paths the fake
// servers are scripted for.
std::string base(const FakeService& service) {
    return "http://127.0.0.1:" + service.port() + "/v1";
}

// A port nothing listens on.
std::string closedPort() {
    // The socket is closed when the function returns, after its port has been read, and from then
    // on connections to that port are refused.
    QTcpServer placeholder;
    EXPECT_TRUE(placeholder.listen(QHostAddress::LocalHost));
    return std::to_string(placeholder.serverPort());
}

// A fake server started with the arguments, or none for no arguments; the
// address to name in either case.
std::string serve(std::optional<FakeService>& service, const QStringList& arguments) {
    if (arguments.empty())
        return "http://127.0.0.1:" + closedPort() + "/v1";
    // Built inside the caller's optional, so the server runs as long as the caller keeps it. With
    // no arguments the optional stays empty, which the caller can test for.
    return base(service.emplace(arguments));
}

// The server was asked for its models `times` times, and for nothing else.
void expectOnlyAskedForTheModels(FakeService& service, int times) {
    for (int i = 0; i < times; ++i) {
        auto request = service.request();
        EXPECT_EQ(request["method"], "GET");
        EXPECT_EQ(request["path"], "/v1/models");
    }
    // Waits 300 ms for a request that should not come, such as a chat request sent in spite of an
    // unusable list.
    EXPECT_FALSE(service.receivedAnything(std::chrono::milliseconds(300)));
}

TEST(LocalModelAddress, OnlyThisComputerCountsAsWritten) {
    struct Case {
        json value;         // null: the key is absent
        const char* server; // none: refused
    };
    std::vector<Case> cases{
        {nullptr, "http://127.0.0.1:11434/v1"},
        {42, "http://127.0.0.1:11434/v1"},
        {"http://localhost:8080/v1", "http://localhost:8080/v1"},
        {"https://localhost/v1", "https://localhost/v1"},
        {"http://127.45.6.7:1234/v1/", "http://127.45.6.7:1234/v1/"},
        {"http://[::1]:8080/v1", "http://[::1]:8080/v1"},
        {"http://user@localhost:8080/v1", "http://user@localhost:8080/v1"},
        {"http://192.0.2.1:11434/v1", nullptr},
        {"http://localhost.example.com/v1", nullptr},
        {"http://127.0.0.1.example.com/v1", nullptr},
        {"http://128.0.0.1/v1", nullptr},
        {"http://127.1/v1", nullptr},
        {"http://0177.0.0.1/v1", nullptr},
        {"http://127.0.0.256/v1", nullptr},
        {"http://[::ffff:127.0.0.1]/v1", nullptr},
        {"http://[2001:db8::1]/v1", nullptr},
        {"http://localhost@192.0.2.1/v1", nullptr},
        {"http://192.0.2.1#@localhost/v1", nullptr},
        {"http://LOCALHOST:8080/v1", nullptr},
        {"HTTP://127.0.0.1:8080/v1", nullptr},
        {"ftp://127.0.0.1/v1", nullptr},
        {"127.0.0.1:11434", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        TemporaryInfo info(c.value.is_null() ? json::object()
                                             : json{{"TonerwiseLocalModelURL", c.value}});
        auto server = LocalModelServer::address();
        // ASSERT, so that the comparison below is reached only when c.server is not null.
        ASSERT_EQ(server.has_value(), c.server != nullptr) << c.value;
        if (server) {
            // The whole address is compared, so the user name, the port and a trailing slash must
            // all come through as written.
            EXPECT_EQ(*server, QUrl(c.server)) << c.value;
        }
    }
}

TEST(LocalHelper, EveryUnavailableRowFromARealServer) {
    const LocalHelper::Unavailable notReady{
        "This computer is still getting the assistant ready.",
        "Its language model isn't there yet — that's a one-off download. Nothing is wrong. Try "
        "this screen again shortly."};
    const LocalHelper::Unavailable other{
        "This computer can't run the free assistant at the moment.",
        "Everything else here still works, including the list of things to try."};
    const char* const notReadyPhrase =
        "your computer is still getting it ready — try again shortly";
    const char* const otherPhrase = "this computer can't do it at the moment";
    auto withoutButton = noServerRow;
    // Both are cleared together because LocalHelper::Unavailable has them either both present or
    // both absent.
    withoutButton.buttonLabel = withoutButton.settingsURL = std::nullopt;

    struct Case {
        QStringList server; // empty: nothing listens
        json info;          // added to the server's address and the help page
        const char* phrase;
        LocalHelper::Unavailable record;
    };
    // The rows fall into three groups. Nothing listening, or no answer within availabilityTimeout,
    // counts as no server. A list that can be read but holds no fitting model, be it empty, null,
    // without the wanted name or with entries lacking a string id, means not ready. A wrong
    // status, a body that is not JSON or "data" that is no list means other.
    std::vector<Case> cases{
        {{}, json::object(), noServerPhrase, noServerRow},
        {{}, {{"TonerwiseLocalModelHelpURL", ""}}, noServerPhrase, withoutButton},
        {{"--delay", "GET", "/v1/models", "forever"}, json::object(), noServerPhrase, noServerRow},
        {{"--answer", "GET", "/v1/models", "200", R"({"object":"list","data":[]})"},
         json::object(),
         notReadyPhrase,
         notReady},
        {{"--answer", "GET", "/v1/models", "200", R"({"object":"list","data":null})"},
         json::object(),
         notReadyPhrase,
         notReady},
        {{"--answer", "GET", "/v1/models", "200", models},
         {{"TonerwiseLocalModelName", "llama3.2"}},
         notReadyPhrase,
         notReady},
        {{"--answer", "GET", "/v1/models", "200", R"({"data":[{"name":"tiny"}, "big"]})"},
         json::object(),
         notReadyPhrase,
         notReady},
        {{"--answer", "GET", "/v1/models", "500", models}, json::object(), otherPhrase, other},
        {{"--answer", "GET", "/elsewhere", "200", models}, json::object(), otherPhrase, other},
        {{"--answer", "GET", "/v1/models", "200", "<html>models</html>"},
         json::object(),
         otherPhrase,
         other},
        {{"--answer", "GET", "/v1/models", "200", R"({"data":{"id":"tiny"}})"},
         json::object(),
         otherPhrase,
         other},
    };
    for (const auto& c : cases) {
        std::optional<FakeService> service;
        auto address = serve(service, c.server);
        json info = {{"TonerwiseLocalModelURL", address}, {"TonerwiseLocalModelHelpURL", helpPage}};
        // update overwrites keys already there, which is how the row with an empty help address
        // replaces helpPage and loses its button.
        info.update(c.info);
        TemporaryInfo configured(info);
        auto expected = HelperError::localUnavailable(c.phrase);
        auto what = c.server.join(' ').toStdString();
        EXPECT_EQ(testing::awaitHere(LocalHelper::awaitUnavailable()), c.record) << what;
        EXPECT_EQ(ask(), HelperOutcome(expected)) << what;
        // Two requests: one from awaitUnavailable and one from ask, which stops after its first
        // look when the model cannot be used.
        if (service)
            expectOnlyAskedForTheModels(*service, 2);
    }
}

TEST(LocalHelper, AsksTheFirstModelWithTheInstructionsAndTheConversation) {
    FakeService service({"--answer", "GET", "/v1/models", "200", models, "--answer", "POST",
                         "/v1/chat/completions", "200", answered});
    TemporaryInfo info(json{{"TonerwiseLocalModelURL", base(service)}});
    std::vector<HelperTurn> turns{
        {HelperTurn::Speaker::user, "My printer still won't print."},
        {HelperTurn::Speaker::helper, "Is it switched on?"},
        {HelperTurn::Speaker::user, "Yes — “always” & + # = \\ \"\n ok"},
    };
    std::vector<std::string> evidence{"Office: printer-state=5", "Office: marker-levels=3"};
    // The option on offer: one look at the server.
    EXPECT_EQ(testing::awaitHere(LocalHelper::awaitUnavailable()), std::nullopt);
    // Takes the request made by awaitUnavailable off the queue, so the requests read further down
    // belong to the reply alone.
    EXPECT_EQ(service.request()["path"], "/v1/models");
    EXPECT_FALSE(service.receivedAnything(std::chrono::milliseconds(300)));

    // The helper may be gone before its answer arrives.
    auto helper = std::make_unique<LocalHelper>();
    auto task = helper->reply(turns, evidence);
    // The task is still waiting for the server at this point, so what it needs later must be its
    // own and not a member of the helper.
    helper.reset();
    EXPECT_EQ(testing::awaitHere(std::move(task)),
              HelperOutcome(HelperReply{"Is the green light on?"}));

    // The answer's own two looks: whether the model can answer, and which it is.
    for (int read = 0; read < 2; ++read)
        EXPECT_EQ(service.request()["path"], "/v1/models");
    auto request = service.request();
    EXPECT_EQ(request["method"], "POST");
    EXPECT_EQ(request["path"], "/v1/chat/completions");
    // Only what every request of Qt's carries, and the content type.
    std::multimap<std::string, std::string> headers;
    // Names are put in lower case before comparing. A multimap and a multiset keep duplicates, so
    // a header sent twice would fail the test as well.
    for (const auto& header : request["headers"])
        headers.emplace(QString::fromStdString(header[0]).toLower().toStdString(), header[1]);
    std::multiset<std::string> names;
    for (const auto& [name, value] : headers)
        names.insert(name);
    // An exact list, so any added header, for instance one carrying a key or a cookie, breaks the
    // test.
    EXPECT_EQ(names,
              (std::multiset<std::string>{"accept-encoding", "accept-language", "connection",
                                          "content-length", "content-type", "host", "user-agent"}));
    EXPECT_EQ(headers.find("content-type")->second, "application/json");
    // The line feed inside the last turn is kept as it is. Only the line feeds between turns and
    // the closing "You:" come from the layout.
    auto prompt = "Them: My printer still won't print.\nYou: Is it switched on?\nThem: Yes — "
                  "“always” & + # = \\ \"\n ok\nYou:";
    // Compared as text and not as parsed JSON, which fixes the order of the keys: model, messages,
    // stream. With "stream" false the answer comes as one JSON body, the form responseOf reads.
    EXPECT_EQ(request["body"], R"({"model":"tiny","messages":[{"role":"system","content":)" +
                                   json(HelperPrompt::instructions(evidence)).dump() +
                                   R"(},{"role":"user","content":)" + json(prompt).dump() +
                                   R"(}],"stream":false})");
    EXPECT_FALSE(service.receivedAnything(std::chrono::milliseconds(300)));
}

TEST(LocalHelper, TheNamedModelOnTheAddressAsWritten) {
    struct Case {
        std::string host;
        std::string path;
        json name; // null: not named
        std::string asked;
    };
    // The first row has a slash after the path and must still ask for /v1/models, with one slash.
    // In the other two the name is absent or empty, and either way the first model listed is
    // asked.
    std::vector<Case> cases{
        {"127.0.0.1", "/v1/", "big", "big"},
        {"localhost", "/v1", nullptr, "tiny"},
        {"127.0.0.1", "/v1", "", "tiny"},
    };
    for (const auto& c : cases) {
        FakeService service({"--answer", "GET", "/v1/models", "200", models, "--answer", "POST",
                             "/v1/chat/completions", "200", answered});
        json info = {
            {"TonerwiseLocalModelURL", "http://" + c.host + ":" + service.port() + c.path}};
        if (!c.name.is_null())
            info["TonerwiseLocalModelName"] = c.name;
        TemporaryInfo configured(info);
        EXPECT_EQ(ask(), HelperOutcome(HelperReply{"Is the green light on?"})) << c.host;
        // The list is fetched twice before the post: once to see whether the model can answer,
        // once by respond to learn which to ask.
        EXPECT_EQ(service.request()["path"], "/v1/models");
        EXPECT_EQ(service.request()["path"], "/v1/models");
        auto posted = service.request();
        EXPECT_EQ(posted["path"], "/v1/chat/completions");
        EXPECT_EQ(json::parse(std::string(posted["body"]))["model"], c.asked) << c.host;
    }
}

TEST(LocalHelper, AnswersOtherThanAChatMessageFailWithADescription) {
    const auto notUnderstood = HelperError::failed(
        "the language model on this computer answered with something I didn't understand");
    const auto anError =
        HelperError::failed("the language model on this computer answered with an error");
    struct Case {
        const char* status;
        const char* body;
        HelperOutcome expected;
    };
    // Under status 200, anything but a string at choices[0].message.content is not understood.
    // Under another status the server's own words are passed on, from error.message or from error
    // itself. Without them the general sentence is used, even where the body holds a good chat
    // message or is empty. Blank content is still a string and gives an empty reply.
    std::vector<Case> cases{
        {"200", R"({"choices":[]})", notUnderstood},
        {"200", R"({"choices":[{"message":{"role":"assistant","content":null}}]})", notUnderstood},
        {"200", R"({"choices":[{"text":"Is it on?"}]})", notUnderstood},
        {"200", R"({"message":"Is it on?"})", notUnderstood},
        {"200", R"([{"message":{"content":"Is it on?"}}])", notUnderstood},
        {"200", "Is it on?", notUnderstood},
        {"500", R"({"error":{"message":"model requires more system memory","type":"api_error"}})",
         HelperError::failed("model requires more system memory")},
        {"404", R"({"error":"model \"tiny\" not found"})",
         HelperError::failed("model \"tiny\" not found")},
        {"500", answered, anError},
        {"502", "", anError},
        {"200", R"({"choices":[{"message":{"content":" \n "}}]})", HelperReply{""}},
    };
    for (const auto& c : cases) {
        FakeService service({"--answer", "GET", "/v1/models", "200", models, "--answer", "POST",
                             "/v1/chat/completions", c.status, c.body});
        TemporaryInfo info(json{{"TonerwiseLocalModelURL", base(service)}});
        EXPECT_EQ(ask(), c.expected) << c.status << " " << c.body;
    }
}

// Ten megabytes in one word, as the list of models or as the answer: not
// kept, not parsed, not understood.
TEST(LocalHelper, BodiesPastOneMebibyteAreNotUnderstood) {
    // Measured before both halves, so the limit at the end covers the oversized list and the
    // oversized answer together.
    auto before = testing::residentBytes();
    {
        // In a block of its own, so that this server and its settings are gone before the next
        // pair is set up.
        FakeService service({"--huge", "GET", "/v1/models", "10"});
        TemporaryInfo info(json{{"TonerwiseLocalModelURL", base(service)}});
        // An oversized list counts as other, not as no server, since something did answer.
        EXPECT_EQ(ask(), HelperOutcome(HelperError::localUnavailable(
                             "this computer can't do it at the moment")));
    }
    FakeService service({"--answer", "GET", "/v1/models", "200", models, "--huge", "POST",
                         "/v1/chat/completions", "10"});
    TemporaryInfo info(json{{"TonerwiseLocalModelURL", base(service)}});
    EXPECT_EQ(ask(), HelperOutcome(HelperError::failed("the language model on this computer "
                                                       "answered with something I didn't "
                                                       "understand")));
    // 50 MiB for two bodies of ten megabytes each, which leaves room for ordinary growth.
    EXPECT_LT(testing::residentBytes() - before, 50ll << 20);
}

TEST(LocalHelper, RedirectIsNotFollowed) {
    // This server would give a good answer, so a followed redirect would show twice: in the
    // outcome and in a request arriving here.
    FakeService elsewhere({"--answer", "POST", "/v1/chat/completions", "200", answered});
    // Status 307 asks the client to repeat the same method and body at the new address, so
    // following it would hand over the whole conversation.
    FakeService service({"--answer", "GET", "/v1/models", "200", models, "--answer", "POST",
                         "/v1/chat/completions", "307", "", "--location",
                         QString::fromStdString(base(elsewhere) + "/chat/completions")});
    TemporaryInfo info(json{{"TonerwiseLocalModelURL", base(service)}});
    // To responseOf an unfollowed redirect is simply a status other than 200, and its empty body
    // offers no words of its own.
    EXPECT_EQ(ask(), HelperOutcome(HelperError::failed(
                         "the language model on this computer answered with an error")));
    EXPECT_FALSE(elsewhere.receivedAnything(std::chrono::milliseconds(300)));
}

// The model the assistant found can be gone by the time it is asked.
TEST(LocalModelServer, ModelGoneBeforeTheAnswer) {
    struct Case {
        QStringList server; // empty: nothing listens
        std::string description;
    };
    // respond is called directly here, without the look LocalHelper takes first, so its own lookup
    // meets the failure. In the second row the list is served and the connection is dropped at the
    // post, which must read the same as no server at all.
    std::vector<Case> cases{
        {{}, "the language model on this computer didn't answer"},
        {{"--answer", "GET", "/v1/models", "200", models, "--hang-up", "POST",
          "/v1/chat/completions"},
         "the language model on this computer didn't answer"},
        {{"--answer", "GET", "/v1/models", "200", R"({"data":[]})"},
         "the language model on this computer isn't there yet"},
        {{"--answer", "GET", "/v1/models", "503", ""},
         "the language model on this computer answered with something I didn't understand"},
    };
    for (const auto& c : cases) {
        std::optional<FakeService> service;
        auto address = serve(service, c.server);
        TemporaryInfo info(json{{"TonerwiseLocalModelURL", address}});
        EXPECT_EQ(testing::awaitHere(LocalModelServer().respond("instructions", "prompt")),
                  LanguageModel::Response(LanguageModel::Failure{c.description}))
            << c.server.join(' ').toStdString();
    }
}

TEST(LocalHelper, SlowModelWithinTheTimeOutStillAnswers) {
    // Two seconds is well past the 333 ms allowed for the model list and well within the three
    // minutes for an answer. The test would fail if the short limit were applied to the chat
    // request.
    FakeService service({"--answer", "GET", "/v1/models", "200", models, "--answer", "POST",
                         "/v1/chat/completions", "200", answered, "--delay", "POST",
                         "/v1/chat/completions", "2"});
    TemporaryInfo info(json{{"TonerwiseLocalModelURL", base(service)}});
    EXPECT_EQ(ask(), HelperOutcome(HelperReply{"Is the green light on?"}));
}

TEST(LocalHelperPrompt, Layout) {
    // With no turns the prompt still starts with the line feed that goes before the closing
    // "You:".
    EXPECT_EQ(LocalHelper::prompt({}), "\nYou:");
    EXPECT_EQ(LocalHelper::prompt({{HelperTurn::Speaker::user, "T"}}), "Them: T\nYou:");
    // The turn's text is not trimmed: the space after the colon and the one that is the text make
    // two.
    EXPECT_EQ(LocalHelper::prompt({{HelperTurn::Speaker::helper, " "}}), "You:  \nYou:");
}

// Connections this network namespace could not route: every attempt to reach
// a host or a name server where no interface is up counts here.
long unroutedAttempts() {
    long total = 0;
    // The two tables differ in form. snmp has a line of names and then a line of numbers for each
    // protocol, while snmp6 has one name and its number on each line.
    for (const char* table : {"/proc/net/snmp", "/proc/net/snmp6"}) {
        std::ifstream in(table);
        std::string line;
        std::vector<std::string> names;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
            if (fields.size() == 2 && fields[0] == "Ip6OutNoRoutes")
                total += std::stol(fields[1]);
            if (fields.empty() || fields[0] != "Ip:")
                continue;
            // The first "Ip:" line holds the names and is kept; the second holds the numbers,
            // matched by position. For the names "Ip: A OutNoRoutes" and the numbers "Ip: 1 7",
            // position 2 adds 7.
            if (names.empty()) {
                names = fields;
                continue;
            }
            // Starts at 1 because field 0 is the "Ip:" label on both lines, which stol could not
            // read as a number.
            for (std::size_t i = 1; i < fields.size() && i < names.size(); ++i)
                if (names[i] == "OutNoRoutes")
                    total += std::stol(fields[i]);
        }
    }
    return total;
}

// Set only for the second run, where it tells the test that it is already inside the namespace and
// must not start another.
constexpr const char* insideEmptyNetwork = "TONERWISE_INSIDE_EMPTY_NETWORK";

// Addresses elsewhere are refused on their text, so even a faulty build could
// send nothing here: the cases run again inside a network namespace with no
// interface up.
TEST(LocalModelOutsideThisComputer, IsNoServerAndNothingIsAttempted) {
    // The outer run starts this same program again inside the namespace, limited to this test, and
    // judges it by its output. The checks after this block are done by the inner run alone.
    if (!std::getenv(insideEmptyNetwork)) {
        harness::NetworkNamespace empty(harness::NetworkNamespace::Loopback::down);
        auto self = std::filesystem::read_symlink("/proc/self/exe").string();
        auto run = harness::runToEnd(
            empty.inside({self, "--gtest_filter=LocalModelOutsideThisComputer.*"}),
            harness::Environment{.set = {{insideEmptyNetwork, "1"}}});
        EXPECT_EQ(run.status, 0) << run.output;
        // The exit status is not enough, since a run whose filter matches no test can also end
        // with 0. This line shows that the test did run.
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        return;
    }
    // Stops before any address is tried if an interface is up, loopback included, so a namespace
    // that was not set up properly cannot pass unnoticed.
    for (const auto& interface : QNetworkInterface::allInterfaces())
        ASSERT_FALSE(interface.flags() & QNetworkInterface::IsUp) << interface.name().toStdString();

    auto before = unroutedAttempts();
    // One address of each kind: a plain number, a name that would need a lookup, an IPv6 host and
    // a user name that looks like localhost.
    for (const char* address : {"http://192.0.2.1:11434/v1", "http://localhost.example.com/v1",
                                "https://[2001:db8::1]/v1", "http://localhost@192.0.2.1/v1"}) {
        TemporaryInfo info(
            json{{"TonerwiseLocalModelURL", address}, {"TonerwiseLocalModelHelpURL", helpPage}});
        EXPECT_EQ(LocalModelServer::address(), std::nullopt) << address;
        EXPECT_EQ(testing::awaitHere(LocalHelper::awaitUnavailable()), noServerRow) << address;
        EXPECT_EQ(ask(), HelperOutcome(HelperError::localUnavailable(noServerPhrase))) << address;
    }
    // The count must not have moved at all, which covers attempts to look up a name as well as
    // attempts to connect.
    EXPECT_EQ(unroutedAttempts(), before);

    // The count does see an attempt.
    QTcpSocket attempt;
    // A deliberate connection to one of the refused hosts. If the count did not rise for it, the
    // equality above would prove nothing.
    attempt.connectToHost("192.0.2.1", 11434);
    EXPECT_FALSE(attempt.waitForConnected(5'000));
    EXPECT_GT(unroutedAttempts(), before);
}

} // namespace
} // namespace tonerwise
