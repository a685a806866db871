/*
 * Turns a recognised approval request into a record and gives it the session's single pending slot
 * or a place in the queue. approval_record computes the scope key, looks up a remembered choice
 * under it and annotates the message. register_approval_request then either makes the record
 * pending and returns the message to show, or appends it to approval_queue and returns nothing.
 */
#include "subsystems/tov/agent/message_approvals/registration.h"

#include <string>
#include <utility>
#include <vector>

#include "subsystems/tov/agent/message_approvals/annotation.h"
#include "subsystems/tov/agent/message_approvals/json_members.h"
#include "subsystems/tov/agent/message_approvals/scope_key.h"
#include "subsystems/tov/agent/message_approvals/stored_answers.h"

namespace vantrel::tov {

namespace {

// "/params/mode" of an MCP elicitation when it is a text, else "form".
std::string elicitation_mode(const json::Value& message) {
    auto mode = text_at(message, "/params/mode");
    return mode ? std::move(*mode) : std::string("form");
}

// The text items of the elicitation's "/params/_meta/persist", in order; none when that is not an
// array.
std::vector<std::string> elicitation_persist_options(const json::Value& message) {
    std::vector<std::string> options;
    const json::Value* persist = value_at(message, "/params/_meta/persist");
    if (persist == nullptr || !persist->is_array()) return options;
    for (const auto& item : *persist)
        if (item.is_string()) options.push_back(item.get<std::string>());
    return options;
}

}  // namespace

ApprovalRecord approval_record(const ApprovalRequest& request, json::Value message, const StoredAnswers& stored) {
    // The key must be taken before the message is annotated: an elicitation's key can cover its
    // whole params, and an added "_bridge" would change it, so a remembered answer would no longer
    // be found.
    std::string scope_key = approval_scope_key(request.kind, message);
    if (request.kind == ApprovalKind::command) {
        // The annotation copies the key because the original is moved into the record below. The
        // remembered choice is the one stored at this moment; a record that waits in the queue
        // keeps this annotation.
        BridgeAnnotation annotation{scope_key, remembered_command_choice(stored, scope_key),
                                    command_accepted_choices(message)};
        annotate_approval_request(message, request.kind, annotation);
        return CommandApprovalRecord{std::move(scope_key), request.id, std::move(message)};
    }
    std::string mode = elicitation_mode(message);
    std::vector<std::string> persist_options = elicitation_persist_options(message);
    // Elicitation choices are looked up by key and mode together, so one remembered for another
    // mode does not count as already answered.
    BridgeAnnotation annotation{scope_key, remembered_elicitation_choice(stored, scope_key, mode),
                                elicitation_accepted_choices(persist_options)};
    annotate_approval_request(message, request.kind, annotation);
    return ElicitationRecord{std::move(mode), std::move(scope_key), std::move(persist_options), request.id,
                             std::move(message)};
}

// The two pending fields act as one slot: a pending request of either kind blocks both kinds.
bool approval_slot_free(const AgentSession& session) {
    return !session.pending_elicitation && !session.pending_command_approval;
}

// Does not test the slot itself, and assigning replaces a pending request of the same kind, so
// check approval_slot_free first.
json::Value make_pending(AgentSession& session, ApprovalRecord record) {
    if (auto* command = std::get_if<CommandApprovalRecord>(&record)) {
        // The session keeps just what answering needs, the key and the request id; the message
        // itself goes to the caller.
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
    // While command approval 7 is pending, an elicitation 8 lands here at the back of the queue,
    // already annotated, and the caller has nothing to show yet.
    session.approval_queue.push_back(std::move(record));
    return std::nullopt;
}

}  // namespace vantrel::tov
