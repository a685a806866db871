/*
 * Turns the page's text, or a decision remembered earlier, into the reply to a pending command
 * approval. Text is trimmed, parsed as JSON only when it starts with a brace, and mapped to a
 * decision that is wrapped with the pending request's id. Nothing here changes the session: the
 * answer to remember is handed back beside the reply for the caller to store.
 */
#include "subsystems/tov/agent/message_approvals/command_answer.h"

#include <array>
#include <utility>

#include "base/json/node.h"
#include "base/text/utf8.h"
#include "subsystems/tov/agent/message_approvals/stored_answers.h"

namespace vantrel::tov {
namespace {

// The page's words, in lower case, and the decisions they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kDecisionWords = {{
    {"accept", "accept"},
    {"acceptforsession", kAcceptForSession},
    {"session", kAcceptForSession},
    {"decline", "decline"},
    {"cancel", "cancel"},
}};

std::optional<json::Value> decision_from_text(std::string_view trimmed, const json::Value* value) {
    // Text starting with a brace is judged as JSON alone and never falls through to the word
    // table.
    if (trimmed.starts_with('{')) {
        if (value == nullptr) return std::nullopt;
        const auto amendment = value->find("acceptWithExecpolicyAmendment");
        if (amendment == value->end() || !amendment->is_object()) return std::nullopt;
        // The whole object becomes the decision, so members beside the amendment are passed on
        // too.
        return *value;
    }
    const std::string lower = text::lower_ascii(trimmed);
    // The table's words are in lower case because they are compared with the lowered text:
    // "Session" becomes "session" and gives kAcceptForSession.
    for (const auto& [word, decision] : kDecisionWords)
        if (lower == word) return json::Value(decision);
    return std::nullopt;
}

}  // namespace

std::optional<CommandApprovalAnswer> build_command_approval_response(const PendingCommandApproval& pending,
                                                                     std::string_view text) {
    const std::string_view trimmed = text::trim(text);
    const auto value = trimmed.starts_with('{') ? json::parse_value(trimmed) : std::nullopt;
    // A failed parse is passed on as null, which decision_from_text takes as no decision.
    return build_command_approval_response(pending, trimmed, value ? &*value : nullptr);
}

std::optional<CommandApprovalAnswer> build_command_approval_response(const PendingCommandApproval& pending,
                                                                     std::string_view trimmed, const json::Value* value) {
    if (trimmed.empty()) return std::nullopt;
    auto decision = decision_from_text(trimmed, value);
    if (!decision) return std::nullopt;
    CommandApprovalAnswer answer;
    // This copy of the decision must be taken before the next statement moves it into the reply.
    if (*decision == kAcceptForSession) answer.remember = StoredCommandDecision{pending.scope_key, *decision};
    answer.response = approval_response(pending.request_id, json::Value{{"decision", std::move(*decision)}});
    return answer;
}

std::optional<json::Value> build_stored_decision_response(const PendingCommandApproval& pending,
                                                          const StoredAnswers& stored) {
    // Only whether a choice is remembered matters here; the reply always carries
    // kAcceptForSession.
    if (!remembered_command_choice(stored, pending.scope_key)) return std::nullopt;
    return approval_response(pending.request_id, json::Value{{"decision", kAcceptForSession}});
}

}  // namespace vantrel::tov
