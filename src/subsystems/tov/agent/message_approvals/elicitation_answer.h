// Answers to an MCP elicitation: from the page's text, or from a persist option remembered for
// its scope key and mode.
//
// Page texts (trimmed, ASCII case ignored): "accept", "decline", "cancel" give the plain action;
// else a persist option of the request accepts with that option (as the request spells it), and
// that answer is remembered.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json/value.h"
#include "subsystems/tov/agent/message_approvals/approval_answer.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

enum class ElicitationAction { accept, decline, cancel };

using ElicitationAnswer = ApprovalAnswer<StoredElicitationAnswer>;

// The "result" of an answer: {"action"}, with "content": {} when accepting a "form", and with
// "persist" when accepting with a persist choice.
[[nodiscard]] json::Value build_elicitation_response(std::string_view mode, ElicitationAction action,
                                                     const std::optional<std::string>& persist);

// Nothing when the text is no answer.
[[nodiscard]] std::optional<ElicitationAnswer> elicitation_answer_from_text(const PendingElicitation& pending,
                                                                            std::string_view text);

// Accepting with the persist option of the first answer remembered for the request's scope key
// and mode; nothing when none is remembered.
[[nodiscard]] std::optional<json::Value> answer_approval_request(const PendingElicitation& pending,
                                                                 const StoredAnswers& stored);

}  // namespace vantrel::tov
