/*
 * Builds replies to a pending elicitation, from the page's text or from a remembered persist
 * option. Both paths shape the result with build_elicitation_response and wrap it with the pending
 * request's id. Only an answer that names a persist option also carries something to remember,
 * keyed by scope key and mode.
 */
#include "subsystems/tov/agent/message_approvals/elicitation_answer.h"

#include <array>
#include <utility>

#include "base/text/utf8.h"
#include "subsystems/tov/agent/message_approvals/stored_answers.h"

namespace vantrel::tov {
namespace {

constexpr std::array<std::pair<std::string_view, ElicitationAction>, 3> kActionWords = {{
    {"accept", ElicitationAction::accept},
    {"decline", ElicitationAction::decline},
    {"cancel", ElicitationAction::cancel},
}};

}  // namespace

json::Value build_elicitation_response(std::string_view mode, ElicitationAction action,
                                       const std::optional<std::string>& persist) {
    switch (action) {
        case ElicitationAction::decline:
            return json::Value{{"action", "decline"}};
        case ElicitationAction::cancel:
            return json::Value{{"action", "cancel"}};
        case ElicitationAction::accept:
            // Accepting is the only action with further members, so it leaves the switch and is
            // built below.
            break;
    }
    json::Value result{{"action", "accept"}};
    // A "form" is accepted with an empty object as content; the page's text supplies no field
    // values.
    if (mode == "form") result["content"] = json::Value::object();
    if (persist) result["persist"] = *persist;
    return result;
}

std::optional<ElicitationAnswer> elicitation_answer_from_text(const PendingElicitation& pending,
                                                              std::string_view text) {
    const std::string lower = text::lower_ascii(text::trim(text));
    // Plain actions are tried before persist options, so an option spelled "Accept" can't be
    // reached by its name: the text gives a plain accept and nothing is remembered.
    for (const auto& [word, action] : kActionWords) {
        if (lower == word)
            return ElicitationAnswer{
                approval_response(pending.request_id, build_elicitation_response(pending.mode, action, std::nullopt)),
                std::nullopt};
    }
    for (const auto& option : pending.persist_options) {
        // Both sides are lowered for the comparison only. With the option "Session", the text "
        // SESSION " matches, and "Session" is what is sent and remembered. Of options differing
        // only in case, the first wins.
        if (text::lower_ascii(option) != lower) continue;
        return ElicitationAnswer{
            approval_response(pending.request_id,
                              build_elicitation_response(pending.mode, ElicitationAction::accept, option)),
            StoredElicitationAnswer{pending.scope_key, pending.mode, option}};
    }
    return std::nullopt;
}

std::optional<json::Value> answer_approval_request(const PendingElicitation& pending, const StoredAnswers& stored) {
    // The mode is part of the lookup because it also decides the shape of the reply.
    auto choice = remembered_elicitation_choice(stored, pending.scope_key, pending.mode);
    if (!choice) return std::nullopt;
    return approval_response(pending.request_id,
                             build_elicitation_response(pending.mode, ElicitationAction::accept, choice));
}

}  // namespace vantrel::tov
