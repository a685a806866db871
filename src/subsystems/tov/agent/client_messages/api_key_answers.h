// The page's requests for the session's OpenAI API key, answered from and into the key file of
// the session folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

inline constexpr std::string_view kApiKeyMissing = "openai api key missing";
inline constexpr std::string_view kApiKeyUpdateNeedsKey = "bridge/openai-api-key/update requires a string key";

// The key of "bridge/openai-api-key/update": the first string of "key", "payload"."key",
// "payload" and "config".
std::optional<std::string> api_key_update_key(const json::Value& message);

// "bridge/openai-api-key/get": {"payload": {"key": trimmed key}, "type":
// "bridge/openai-api-key/snapshot"}, or the "openai api key missing" error frame for a blank
// key. A read error (a missing file too) is given back.
ErrorOr<json::Value> answer_api_key_get(const std::filesystem::path& session_folder);

// Stores the key trimmed (an empty one too) and answers the snapshot of what was stored; without
// a key, the "requires a string key" error frame and nothing is written. A write error is given
// back.
ErrorOr<json::Value> answer_api_key_update(const std::filesystem::path& session_folder,
                                           const std::optional<std::string>& key);

}  // namespace vantrel::tov
