// The page's requests for the agent configuration: "bridge/config/get" and
// "bridge/config/update", answered with the object the session loop sends back to the page.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

// The configuration an update message carries in its own members: a copy of the message
// without "type", "mode", "config" and "payload"; null when the message is not an object.
json::Value inline_config_from_message(const json::Value& message);

// "bridge/config/get": the stored configuration as
// {"capabilities":{"mcpOAuthBrowser":true},"mode":"full","payload":<config>,"type":"bridge/config/snapshot"}.
// A failure to read or parse the file is given back as the error.
ErrorOr<json::Value> answer_config_get(const std::filesystem::path& session_folder);

// "bridge/config/update". The mode comes from "mode": "full", "replace" and "overwrite" store the
// configuration as it is, "replace_keys" replaces the members it names, anything else (or no
// "mode") lays it over the stored one. The configuration is "payload" when present (whatever it
// holds), else "config", else the message's other members. One that is not an object is
// answered with a "bridge/error" object and nothing is read or written; otherwise the answer is
// {"mode":<"replace" or "patch">,"payload":<stored config>,"type":"bridge/config/snapshot"}.
// A failure to read, parse, render or write is given back as the error.
ErrorOr<json::Value> answer_config_update(const json::Value& message, const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
