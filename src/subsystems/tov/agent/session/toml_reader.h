// Reading a TOML document into the agent configuration value.
#pragma once

#include <string_view>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

// The document as a value whose root is an object: tables (headers, inline tables, dotted keys)
// become objects, arrays of tables arrays of objects, strings strings, integers signed 64-bit
// numbers, floats doubles (nan and inf included), booleans booleans. Dates and times become
// strings in their TOML form. Fails with the parser's message and the place of the fault.
ErrorOr<json::Value> parse_session_config_toml(std::string_view text);

}  // namespace vantrel::tov
