// JSON text that is safe to paste into a script as an expression: ASCII only (every other
// character as \uXXXX, so no line or paragraph separator ends a line), invalid UTF-8 replaced.
// Replies and events are values until here, and are written once.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"

namespace vantrel::shell {

std::string script_json(const nlohmann::json& value);

// The reply to a page call: {"ok":<value>} or {"err":<text>}, objects in the value's order.
std::string reply_json(const ErrorOr<nlohmann::ordered_json>& answer);

// The script that hands one event to the page interface's listeners:
// `window.__VANTREL__ && window.__VANTREL__.__dispatch({"event":...,"payload":...})`.
std::string event_dispatch_script(const std::string& event, const nlohmann::json& payload);
// The same for a payload given as compact JSON text (valid UTF-8), kept as written: members in
// its order, every non-ASCII character and "<" escaped as above.
std::string event_dispatch_script_from_text(const std::string& event, std::string_view payload_json);

}  // namespace vantrel::shell
