// The scope key of an approval request: requests with the same key are the same question, so an
// answer remembered for one applies to the others.
//
//   command approval with "networkApprovalContext" (null too):
//       command_execution:network:<host>:<protocol>:<port>
//   other command approval:  command_execution:<{"command","cwd","reason"} as canonical JSON>
//   MCP tool call elicitation:  mcp_tool_call:<serverName>:<tool name>
//   other elicitation:  mcp:mcpServer/elicitation/request:<params as canonical JSON>
//
// Missing or mistyped members never fail: they give "unknown-..." parts or null values.
#pragma once

#include <string>

#include "base/json/value.h"
#include "subsystems/tov/agent/message_approvals/approval_request.h"

namespace vantrel::tov {

[[nodiscard]] std::string approval_scope_key(ApprovalKind kind, const json::Value& message);

// A copy without the members "turnId", "threadId", "requestId" and "elicitationId" at any depth,
// so requests that differ only in such ids share a key. Objects keep their members in ascending
// byte order of their names.
[[nodiscard]] json::Value canonical_scope_value(const json::Value& value);

}  // namespace vantrel::tov
