// Reading members of the agent program's messages where a missing or mistyped member is no
// error: the caller falls back to its default.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/json/value.h"

namespace vantrel::tov {

// The value at `pointer` (for example "/params/turn/id"), or null when there is none.
[[nodiscard]] const json::Value* value_at(const json::Value& value, const char* pointer);
// The text at `pointer`; nothing when it is missing or not a text.
[[nodiscard]] std::optional<std::string> text_at(const json::Value& value, const char* pointer);
// The value as a signed 64-bit number when it is a JSON integer in that range; a fraction
// (3.0 included), a text or a larger integer gives nothing.
[[nodiscard]] std::optional<std::int64_t> json_int64(const json::Value& value);

}  // namespace vantrel::tov
