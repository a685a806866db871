// What an MCP elicitation's params say about its answers: the mode and the persist options.
#pragma once

#include <string>
#include <vector>

#include "base/json/value.h"

namespace vantrel::tov {

// "/params/mode" when it is a text, else "form".
[[nodiscard]] std::string elicitation_mode(const json::Value& message);
// The text items of "/params/_meta/persist", in order; none when that is not an array.
[[nodiscard]] std::vector<std::string> elicitation_persist_options(const json::Value& message);

}  // namespace vantrel::tov
