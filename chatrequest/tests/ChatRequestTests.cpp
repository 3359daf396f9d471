/*
 * Compares the whole serialised text, so a change in key order, spacing or escaping fails as
 * surely as a change in content.
 */
#include "chatrequest/ChatRequest.h"

#include <gtest/gtest.h>

namespace tonerwise::ChatRequest {
namespace {

// `what` is printed with a failed comparison, to tell the rows apart.
struct BodyCase {
    const char* what;
    std::vector<Message> messages;
    std::string body;
};

TEST(ChatRequest, WritesTheModelTheMessagesInOrderAndNoStream) {
    // In the last row the byte 0xff can't occur in UTF-8 and becomes one U+FFFD. Its literal is
    // split because "b" would otherwise be read as part of the hex escape.
    std::vector<BodyCase> cases{
        {"no messages", {}, R"({"model":"m","messages":[],"stream":false})"},
        {"every role, in order",
         {{Role::system, "Be kind."},
          {Role::user, "It won't print."},
          {Role::assistant, "Is it on?"}},
         R"({"model":"m","messages":[{"role":"system","content":"Be kind."},)"
         R"({"role":"user","content":"It won't print."},)"
         R"({"role":"assistant","content":"Is it on?"}],"stream":false})"},
        {"text that needs escaping and is not ASCII",
         {{Role::user, "line\n“quoted” \\ tab\t"}},
         R"({"model":"m","messages":[{"role":"user","content":"line\n“quoted” \\ tab\t"}],"stream":false})"},
        {"ill-formed UTF-8",
         {{Role::user, "a\xff"
                       "b"}},
         R"({"model":"m","messages":[{"role":"user","content":"a�b"}],"stream":false})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(body("m", c.messages), c.body) << c.what;
}

} // namespace
} // namespace tonerwise::ChatRequest
