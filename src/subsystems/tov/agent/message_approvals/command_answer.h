// Answers to a command approval: from the page's text, or from a decision remembered for its
// scope key.
//
// Page texts (trimmed, ASCII case ignored): "accept", "acceptForSession" or "session", "decline",
// "cancel"; or a JSON object whose "acceptWithExecpolicyAmendment" is an object, which is the
// decision as a whole. Only "acceptForSession" is remembered.
#pragma once

#include <optional>
#include <string_view>

#include "base/json/value.h"
#include "subsystems/tov/agent/message_approvals/approval_answer.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

using CommandApprovalAnswer = ApprovalAnswer<StoredCommandDecision>;

// Nothing when the text is no decision.
[[nodiscard]] std::optional<CommandApprovalAnswer> build_command_approval_response(
    const PendingCommandApproval& pending, std::string_view text);
// The same for a text read already: its trimmed form and the value read from that, if any.
[[nodiscard]] std::optional<CommandApprovalAnswer> build_command_approval_response(
    const PendingCommandApproval& pending, std::string_view trimmed, const json::Value* value);

// The answer "acceptForSession" when that is the first decision remembered for the request's
// scope key; else nothing, and the request waits for the page.
[[nodiscard]] std::optional<json::Value> build_stored_decision_response(const PendingCommandApproval& pending,
                                                                        const StoredAnswers& stored);

}  // namespace vantrel::tov
