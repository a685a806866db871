// The answer written to the agent program for one of its approval requests, and what of it the
// session remembers.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "base/json/value.h"

namespace vantrel::tov {

template <class Remembered>
struct ApprovalAnswer {
    json::Value response;                 // {"id", "jsonrpc": "2.0", "result"}
    std::optional<Remembered> remember;   // kept for the rest of the session
};

// {"id": id, "jsonrpc": "2.0", "result": result}
[[nodiscard]] inline json::Value approval_response(std::int64_t id, json::Value result) {
    return json::Value{{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}};
}

}  // namespace vantrel::tov
