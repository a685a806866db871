/*
 * Finds what a session has remembered for a scope key by scanning its stored lists from the front.
 * The functions that return a choice go through the pointer lookups, so the earliest match decides
 * and later duplicates have no effect.
 */
#include "subsystems/tov/agent/message_approvals/stored_answers.h"

namespace vantrel::tov {

// The pointer refers to the entry inside `stored`, so it must not be used after `stored` is gone.
const StoredCommandDecision* first_command_decision(const StoredAnswers& stored, std::string_view scope_key) {
    for (const auto& decision : stored.commands)
        if (decision.scope_key == scope_key) return &decision;
    return nullptr;
}

const StoredElicitationAnswer* first_elicitation_answer(const StoredAnswers& stored, std::string_view scope_key,
                                                        std::string_view mode) {
    for (const auto& answer : stored.elicitations)
        if (answer.scope_key == scope_key && answer.mode == mode) return &answer;
    return nullptr;
}

std::optional<std::string> remembered_command_choice(const StoredAnswers& stored, std::string_view scope_key) {
    const StoredCommandDecision* decision = first_command_decision(stored, scope_key);
    // The search is not resumed: a first entry with another decision hides a later
    // "acceptForSession" for the same key.
    if (decision == nullptr || decision->decision != kAcceptForSession) return std::nullopt;
    return std::string(kAcceptForSession);
}

std::optional<std::string> remembered_elicitation_choice(const StoredAnswers& stored, std::string_view scope_key,
                                                         std::string_view mode) {
    const StoredElicitationAnswer* answer = first_elicitation_answer(stored, scope_key, mode);
    if (answer == nullptr) return std::nullopt;
    return answer->choice;
}

}  // namespace vantrel::tov
