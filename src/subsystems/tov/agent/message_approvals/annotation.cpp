/*
 * Fills in the "_bridge" member of an approval request's params, by which the page learns what it
 * may answer. The caller gathers the choices with one of the two accepted-choices functions, puts
 * them in a BridgeAnnotation and passes that to annotate_approval_request, which changes the
 * message in place.
 */
#include "subsystems/tov/agent/message_approvals/annotation.h"

#include "subsystems/tov/agent/message_approvals/json_members.h"

namespace vantrel::tov {
namespace {

void set_members(json::Value& bridge, const BridgeAnnotation& annotation) {
    bridge["acceptedChoices"] = annotation.accepted_choices;
    bridge["alreadyAnswered"] = annotation.remembered_choice.has_value();
    bridge["rememberedChoice"] =
        annotation.remembered_choice ? json::Value(*annotation.remembered_choice) : json::Value(nullptr);
    bridge["scopeKey"] = annotation.scope_key;
}

}  // namespace

json::Value command_accepted_choices(const json::Value& message) {
    const json::Value* available = value_at(message, "/params/availableDecisions");
    if (available != nullptr && available->is_array()) return *available;
    return json::Value::array({"accept", "acceptForSession", "decline", "cancel"});
}

json::Value elicitation_accepted_choices(const std::vector<std::string>& persist_options) {
    json::Value choices = json::Value::array({"accept", "decline", "cancel"});
    // Persist options follow the plain actions unchanged: ["session"] gives "accept", "decline",
    // "cancel", "session".
    for (const auto& option : persist_options) choices.push_back(option);
    return choices;
}

void annotate_approval_request(json::Value& message, ApprovalKind kind, const BridgeAnnotation& annotation) {
    if (!message.is_object()) return;
    const auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return;
    // An elicitation gets a fresh object, so nothing the request itself put under "_bridge"
    // reaches the page.
    if (kind == ApprovalKind::elicitation) {
        json::Value bridge = json::Value::object();
        set_members(bridge, annotation);
        (*params)["_bridge"] = std::move(bridge);
        return;
    }
    auto bridge = params->find("_bridge");
    // Only a missing "_bridge" is created; emplace hands back the iterator to the new member, so
    // both cases go on with the same variable.
    if (bridge == params->end()) bridge = params->emplace("_bridge", json::Value::object()).first;
    if (bridge->is_object()) set_members(*bridge, annotation);
}

}  // namespace vantrel::tov
