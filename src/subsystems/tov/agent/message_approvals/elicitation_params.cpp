/*
 * Reads an elicitation's mode and persist options, with defaults in place of errors for missing or
 * mistyped members.
 */
#include "subsystems/tov/agent/message_approvals/elicitation_params.h"

#include "subsystems/tov/agent/message_approvals/json_members.h"

namespace vantrel::tov {

std::string elicitation_mode(const json::Value& message) {
    auto mode = text_at(message, "/params/mode");
    return mode ? std::move(*mode) : std::string("form");
}

std::vector<std::string> elicitation_persist_options(const json::Value& message) {
    std::vector<std::string> options;
    const json::Value* persist = value_at(message, "/params/_meta/persist");
    // A lone text such as "session" is not an array and so offers no persist option.
    if (persist == nullptr || !persist->is_array()) return options;
    for (const auto& item : *persist)
        if (item.is_string()) options.push_back(item.get<std::string>());
    return options;
}

}  // namespace vantrel::tov
