// The page's words as answers to a command approval, and the answer replayed from a remembered
// decision.
#include "subsystems/tov/agent/message_approvals/command_answer.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vantrel::tov {
namespace {

// Turns the page's text into a JSON-RPC answer for one pending command, and builds the same kind
// of answer from stored decisions. The first test checks the response and what is to be remembered
// for each text. The second fills a StoredAnswers step by step until an entry applies. Both use
// kPending, so its id 42 and scope key "key" reappear in the results.
const PendingCommandApproval kPending{"key", 42};

TEST(CommandAnswer, FromThePagesText) {
    struct Case {
        std::string text;
        std::optional<std::string> decision;  // compact JSON; nothing when the text is no decision
        bool remembered = false;
    };
    // Words match in either case and "Session" stands for acceptForSession. JSON text counts when
    // acceptWithExecpolicyAmendment holds an object, so 5 is refused; the whole object then
    // becomes the decision, "note" included.
    const std::vector<Case> cases = {
        {"accept", R"("accept")"},
        {"  ACCEPT \u3000", R"("accept")"},  // Unicode white space trimmed
        {"acceptforsession", R"("acceptForSession")", true},
        {"AcceptForSession", R"("acceptForSession")", true},
        {"Session", R"("acceptForSession")", true},
        {"decline", R"("decline")"},
        {"\tCancel\n", R"("cancel")"},
        {"", std::nullopt},
        {" \n ", std::nullopt},
        {"yes", std::nullopt},
        {"accept now", std::nullopt},
        {R"({"acceptWithExecpolicyAmendment":{"execpolicy_amendment":["ls"]},"note":1})",
         R"({"acceptWithExecpolicyAmendment":{"execpolicy_amendment":["ls"]},"note":1})"},
        {R"({"acceptWithExecpolicyAmendment":5})", std::nullopt},
        {R"({"decision":"accept"})", std::nullopt},
        {R"({"acceptWithExecpolicyAmendment":{})", std::nullopt},  // does not parse
        {R"(["accept"])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto answer = build_command_approval_response(kPending, c.text);
        ASSERT_EQ(answer.has_value(), c.decision.has_value());
        if (!answer) continue;
        // c.decision is JSON text already, a quoted word or an object, so it is spliced in without
        // further quotes.
        EXPECT_EQ(json::write(answer->response), R"({"id":42,"jsonrpc":"2.0","result":{"decision":)" + *c.decision + "}}");
        ASSERT_EQ(answer->remember.has_value(), c.remembered);
        if (answer->remember) {
            EXPECT_EQ(answer->remember->scope_key, "key");
            EXPECT_EQ(answer->remember->decision, "acceptForSession");
        }
    }
}

TEST(CommandAnswer, FromTheFirstDecisionRememberedForItsKey) {
    StoredAnswers stored;
    EXPECT_FALSE(build_stored_decision_response(kPending, stored));
    // Key and word both fit here, so the kind alone keeps this entry from being used.
    stored.elicitations.push_back({"key", "form", "acceptForSession"});
    EXPECT_FALSE(build_stored_decision_response(kPending, stored)) << "an elicitation's answer does not apply";
    stored.commands.push_back({"other", "acceptForSession"});
    EXPECT_FALSE(build_stored_decision_response(kPending, stored));
    stored.commands.push_back({"key", "acceptForSession"});
    const auto answer = build_stored_decision_response(kPending, stored);
    ASSERT_TRUE(answer);
    EXPECT_EQ(json::write(*answer), R"({"id":42,"jsonrpc":"2.0","result":{"decision":"acceptForSession"}})");

    // The search ends at the first entry for the key. That is "decline", which is not replayed,
    // and the acceptForSession behind it is not reached.
    StoredAnswers other_first;
    other_first.commands.push_back({"key", "decline"});
    other_first.commands.push_back({"key", "acceptForSession"});
    EXPECT_FALSE(build_stored_decision_response(kPending, other_first)) << "the first remembered decision decides";
}

}  // namespace
}  // namespace vantrel::tov
