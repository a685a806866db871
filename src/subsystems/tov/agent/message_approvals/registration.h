// A recognised approval request becomes a record (scope key, annotation) and is registered: it
// is pending at once, to be shown to the page, when nothing else is pending; otherwise it waits
// in the session's queue.
#pragma once

#include <optional>

#include "base/json/value.h"
#include "subsystems/tov/agent/message_approvals/approval_request.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// The record of the request, its message annotated with what `stored` remembers for it.
[[nodiscard]] ApprovalRecord approval_record(const ApprovalRequest& request, json::Value message,
                                             const StoredAnswers& stored);

// True when neither an elicitation nor a command approval is pending.
[[nodiscard]] bool approval_slot_free(const AgentSession& session);

// Makes the record the pending request and hands back its annotated message.
[[nodiscard]] json::Value make_pending(AgentSession& session, ApprovalRecord record);

// The annotated message to show the page now, when the request became pending; nothing when it
// was queued behind the pending one.
[[nodiscard]] std::optional<json::Value> register_approval_request(AgentSession& session, ApprovalRecord record);

}  // namespace vantrel::tov
