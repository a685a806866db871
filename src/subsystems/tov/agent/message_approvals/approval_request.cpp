/*
 * Picks approval requests out of the agent program's messages by exact method name, then demands a
 * usable id. A failed check gives nothing rather than an error.
 */
#include "subsystems/tov/agent/message_approvals/approval_request.h"

#include "subsystems/tov/agent/message_approvals/json_members.h"

namespace vantrel::tov {

std::optional<ApprovalRequest> recognize_approval_request(const json::Value& message) {
    if (!message.is_object()) return std::nullopt;
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string()) return std::nullopt;
    ApprovalKind kind;
    if (method->get_ref<const std::string&>() == kCommandApprovalMethod)
        kind = ApprovalKind::command;
    else if (method->get_ref<const std::string&>() == kElicitationMethod)
        kind = ApprovalKind::elicitation;
    else
        return std::nullopt;
    const auto id = message.find("id");
    if (id == message.end()) return std::nullopt;
    // An answer must repeat this id, so a text such as "7" or a fraction disqualifies the request.
    const auto number = json_int64(*id);
    if (!number) return std::nullopt;
    return ApprovalRequest{kind, *number};
}

}  // namespace vantrel::tov
