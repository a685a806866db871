/*
 * Wraps a result in the JSON-RPC 2.0 reply to the request's id.
 */
#include "subsystems/tov/agent/message_approvals/approval_answer.h"

namespace vantrel::tov {

json::Value approval_response(std::int64_t id, json::Value result) {
    return json::Value{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

}  // namespace vantrel::tov
