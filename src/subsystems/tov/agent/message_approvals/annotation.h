// The "_bridge" annotation that tells the page about an approval request: its scope key, whether
// a remembered answer applies, that answer's choice and the choices the page may offer.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "subsystems/tov/agent/message_approvals/approval_request.h"

namespace vantrel::tov {

struct BridgeAnnotation {
    std::string scope_key;
    std::optional<std::string> remembered_choice;  // "alreadyAnswered" exactly when set
    json::Value accepted_choices;                   // an array
};

// A copy of "/params/availableDecisions" when that is an array, else the four plain decisions.
[[nodiscard]] json::Value command_accepted_choices(const json::Value& message);
// "accept", "decline", "cancel", then the persist options.
[[nodiscard]] json::Value elicitation_accepted_choices(const std::vector<std::string>& persist_options);

// Adds "_bridge" to the message's "params" when that is an object, else leaves the message as it
// is. A command approval's existing "_bridge" object keeps its other members (and one that is
// not an object is left alone); an elicitation's "_bridge" is replaced.
void annotate_approval_request(json::Value& message, ApprovalKind kind, const BridgeAnnotation& annotation);

}  // namespace vantrel::tov
