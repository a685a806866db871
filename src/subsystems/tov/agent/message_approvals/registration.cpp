#include "subsystems/tov/agent/message_approvals/registration.h"

#include <utility>

#include "subsystems/tov/agent/message_approvals/annotation.h"
#include "subsystems/tov/agent/message_approvals/elicitation_params.h"
#include "subsystems/tov/agent/message_approvals/scope_key.h"
#include "subsystems/tov/agent/message_approvals/stored_answers.h"

namespace vantrel::tov {

ApprovalRecord approval_record(const ApprovalRequest& request, json::Value message, const StoredAnswers& stored) {
    std::string scope_key = approval_scope_key(request.kind, message);
    if (request.kind == ApprovalKind::command) {
        BridgeAnnotation annotation{scope_key, remembered_command_choice(stored, scope_key),
                                    command_accepted_choices(message)};
        annotate_approval_request(message, request.kind, annotation);
        return CommandApprovalRecord{std::move(scope_key), request.id, std::move(message)};
    }
    std::string mode = elicitation_mode(message);
    std::vector<std::string> persist_options = elicitation_persist_options(message);
    BridgeAnnotation annotation{scope_key, remembered_elicitation_choice(stored, scope_key, mode),
                                elicitation_accepted_choices(persist_options)};
    annotate_approval_request(message, request.kind, annotation);
    return ElicitationRecord{std::move(mode), std::move(scope_key), std::move(persist_options), request.id,
                             std::move(message)};
}

bool approval_slot_free(const AgentSession& session) {
    return !session.pending_elicitation && !session.pending_command_approval;
}

json::Value make_pending(AgentSession& session, ApprovalRecord record) {
    if (auto* command = std::get_if<CommandApprovalRecord>(&record)) {
        session.pending_command_approval = PendingCommandApproval{command->scope_key, command->request_id};
        return std::move(command->message);
    }
    auto& elicitation = std::get<ElicitationRecord>(record);
    session.pending_elicitation = PendingElicitation{elicitation.mode, elicitation.scope_key,
                                                     elicitation.persist_options, elicitation.request_id};
    return std::move(elicitation.message);
}

std::optional<json::Value> register_approval_request(AgentSession& session, ApprovalRecord record) {
    if (approval_slot_free(session)) return make_pending(session, std::move(record));
    session.approval_queue.push_back(std::move(record));
    return std::nullopt;
}

}  // namespace vantrel::tov
