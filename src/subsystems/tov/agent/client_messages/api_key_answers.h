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

// How a key is shown to the page: the first 3 and the last 4 characters of a key of 16 or more
// characters joined by "…", "…" alone for a shorter one, "" for none.
std::string masked_api_key(std::string_view key);

// The key of "bridge/openai-api-key/update": the first string of "key", "payload"."key",
// "payload" and "config".
std::optional<std::string> api_key_update_key(const json::Value& message);

// "bridge/openai-api-key/get": {"payload": {"key": masked trimmed key}, "type":
// "bridge/openai-api-key/snapshot"}, or the "openai api key missing" error frame for a blank
// key. A read error (a missing file too) is given back.
ErrorOr<json::Value> answer_api_key_get(const std::filesystem::path& session_folder);

// Stores the key trimmed (an empty one too) and answers the masked snapshot of what was stored;
// a key that is the masked form of the stored one (the page sending back what it was shown)
// leaves the stored key as it is. Without a key, the "requires a string key" error frame and
// nothing is written. A write error is given back.
ErrorOr<json::Value> answer_api_key_update(const std::filesystem::path& session_folder,
                                           const std::optional<std::string>& key);

}  // namespace vantrel::tov
