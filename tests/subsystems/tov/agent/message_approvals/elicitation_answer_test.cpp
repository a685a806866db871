// The page's words as answers to an MCP elicitation, the shapes of the answers, and the answer
// replayed from a remembered persist option.
#include "subsystems/tov/agent/message_approvals/elicitation_answer.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

// Builds elicitation results from a mode, an action and an optional persist word, then reaches the
// same results from the page's text and from stored answers. The first test fixes the bare result
// shapes; the later ones check them inside a full response with the request's id. An answer chosen
// from the persist options comes with an entry to remember, and the last test shows how such
// entries are matched when a later request is replayed.
TEST(ElicitationAnswer, ResultShapes) {
    struct Case {
        std::string mode;
        ElicitationAction action;
        std::optional<std::string> persist;
        std::string result;
    };
    // content goes with accept when the mode is exactly "form"; "Form" gets the same result as
    // "url". persist is dropped on decline even though "always" is passed in.
    const std::vector<Case> cases = {
        {"form", ElicitationAction::accept, std::nullopt, R"({"action":"accept","content":{}})"},
        {"form", ElicitationAction::accept, "always", R"({"action":"accept","content":{},"persist":"always"})"},
        {"url", ElicitationAction::accept, std::nullopt, R"({"action":"accept"})"},
        {"url", ElicitationAction::accept, "session", R"({"action":"accept","persist":"session"})"},
        {"Form", ElicitationAction::accept, std::nullopt, R"({"action":"accept"})"},
        {"form", ElicitationAction::decline, "always", R"({"action":"decline"})"},
        {"url", ElicitationAction::cancel, std::nullopt, R"({"action":"cancel"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + " " + c.result);
        EXPECT_EQ(json::write(build_elicitation_response(c.mode, c.action, c.persist)), c.result);
    }
}

TEST(ElicitationAnswer, FromThePagesText) {
    // "Session" is capitalised to show whose spelling wins, and "accept" and "decline" are listed
    // as options to clash with the fixed words, which are matched first.
    const PendingElicitation pending{"form", "key", {"Session", "always", "accept", "decline"}, 9};
    struct Case {
        std::string text;
        std::optional<std::string> result;
        std::optional<std::string> remembered;
    };
    const std::vector<Case> cases = {
        {"accept", R"({"action":"accept","content":{}})", std::nullopt},
        {" Decline ", R"({"action":"decline"})", std::nullopt},
        {"CANCEL", R"({"action":"cancel"})", std::nullopt},
        {"ALWAYS", R"({"action":"accept","content":{},"persist":"always"})", "always"},
        {"session", R"({"action":"accept","content":{},"persist":"Session"})", "Session"},  // as the request spells it
        {"Accept", R"({"action":"accept","content":{}})", std::nullopt},  // a persist option named "accept" is unreachable
        {"acceptForSession", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"never", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto answer = elicitation_answer_from_text(pending, c.text);
        ASSERT_EQ(answer.has_value(), c.result.has_value());
        if (!answer) continue;
        EXPECT_EQ(json::write(answer->response), R"({"id":9,"jsonrpc":"2.0","result":)" + *c.result + "}");
        // Fixed words such as "accept" leave nothing to remember; a persist option does, and its
        // entry keeps the mode because replay compares it along with the key.
        ASSERT_EQ(answer->remember.has_value(), c.remembered.has_value());
        if (!answer->remember) continue;
        EXPECT_EQ(answer->remember->scope_key, "key");
        EXPECT_EQ(answer->remember->mode, "form");
        EXPECT_EQ(answer->remember->choice, *c.remembered);
    }
}

TEST(ElicitationAnswer, InModeUrlAcceptHasNoContent) {
    // The same word gives an empty content object in mode form, so the mode stored with the
    // pending request decides the shape.
    const PendingElicitation pending{"url", "key", {}, 3};
    const auto answer = elicitation_answer_from_text(pending, "accept");
    ASSERT_TRUE(answer);
    EXPECT_EQ(json::write(answer->response), R"({"id":3,"jsonrpc":"2.0","result":{"action":"accept"}})");
}

TEST(ElicitationAnswer, FromTheAnswerRememberedForItsKeyAndMode) {
    const PendingElicitation pending{"form", "key", {"always"}, 9};
    StoredAnswers stored;
    // Each of these three entries misses in one point: the first is a command's decision, the
    // second has mode "url" and the third has the key "other".
    stored.commands.push_back({"key", "acceptForSession"});
    stored.elicitations.push_back({"key", "url", "always"});
    stored.elicitations.push_back({"other", "form", "always"});
    EXPECT_FALSE(answer_approval_request(pending, stored)) << "another mode, another key, a command's decision";
    // "session" is not among the pending request's options, which hold just "always". It is
    // replayed all the same: the first entry with the right key and mode decides, and it is not
    // checked against the options.
    stored.elicitations.push_back({"key", "form", "session"});
    stored.elicitations.push_back({"key", "form", "always"});
    const auto answer = answer_approval_request(pending, stored);
    ASSERT_TRUE(answer);
    EXPECT_EQ(json::write(*answer),
              R"({"id":9,"jsonrpc":"2.0","result":{"action":"accept","content":{},"persist":"session"}})");
}

}  // namespace
}  // namespace vantrel::tov
