// Which messages of the agent program are approval requests: a command approval or an MCP
// elicitation, with an "id" that is a JSON integer fitting a signed 64-bit number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/json/value.h"

namespace vantrel::tov {

inline constexpr std::string_view kCommandApprovalMethod = "item/commandExecution/requestApproval";
inline constexpr std::string_view kElicitationMethod = "mcpServer/elicitation/request";

enum class ApprovalKind { command, elicitation };

struct ApprovalRequest {
    ApprovalKind kind;
    std::int64_t id;
};

// The kind and id of an approval request; nothing for any other message, an approval method
// with an unusable "id" included.
[[nodiscard]] std::optional<ApprovalRequest> recognize_approval_request(const json::Value& message);

}  // namespace vantrel::tov
