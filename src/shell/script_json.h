// JSON text that is safe to paste into a script as an expression: ASCII only (every other
// character as \uXXXX, so no line or paragraph separator ends a line), invalid UTF-8 replaced.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vantrel::shell {

std::string script_json(const nlohmann::json& value);

// The script that hands one event to the page interface's listeners:
// `window.__VANTREL__ && window.__VANTREL__.__dispatch({"event":...,"payload":...})`.
std::string event_dispatch_script(const std::string& event, const nlohmann::json& payload);

}  // namespace vantrel::shell
