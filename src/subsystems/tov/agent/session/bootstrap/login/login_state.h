// The login state files of a session, kept in its agent home (<session folder>/.codex):
//
//   "login.file"          the login selector: "apiKey", "chatgpt" or another provider's name
//   "openai-api-key.file" the OpenAI API key, stored trimmed (api_key.h)
//   "chatgpt.file"        the ChatGPT login state: the agent program's completed-login message
//   "auth.json"           the agent program's own credentials; only "auth_mode" is read here
//
// A blank or missing file means "nothing chosen / no state". The agent home is created 0700 and
// every file written here 0600, replaced atomically, with exactly the given bytes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/value.h"
#include "subsystems/tov/agent/session/agent_home_folder.h"

namespace vantrel::tov {

inline constexpr std::string_view kLoginFile = "login.file";
inline constexpr std::string_view kApiKeyFile = "openai-api-key.file";
inline constexpr std::string_view kChatgptFile = "chatgpt.file";
inline constexpr std::string_view kAuthFile = "auth.json";

inline constexpr std::string_view kApiKeySelector = "apiKey";
inline constexpr std::string_view kChatgptSelector = "chatgpt";

// <session folder>/.codex/<name>
std::filesystem::path login_state_path(const std::filesystem::path& session_folder, std::string_view name);

// Replaces a file of the agent home with `text`, mode 0600. Fails with the system error.
ErrorOr<void> write_secret_file(const std::filesystem::path& file, std::string_view text);

// "login.file" whole; "failed to read login file {path}: {system error}".
ErrorOr<std::string> read_login_file(const std::filesystem::path& session_folder);
// The trimmed selector; none when the file's metadata cannot be read or it is blank.
ErrorOr<std::optional<std::string>> read_login_selector(const std::filesystem::path& session_folder);
// Writes the selector; the empty text clears it. "failed to create config directory {path}" or
// "failed to write login file {path}", the system error as cause.
ErrorOr<void> write_login_selector(const std::filesystem::path& session_folder, std::string_view selector);

// "chatgpt.file" whole; "failed to read ChatGPT login file {path}: {system error}".
ErrorOr<std::string> read_chatgpt_login_file(const std::filesystem::path& session_folder);
// The trimmed state; none when the file's metadata cannot be read or it is blank.
ErrorOr<std::optional<std::string>> read_chatgpt_login_state(const std::filesystem::path& session_folder);
// "failed to create config directory {path}" or "failed to write ChatGPT login file {path}",
// the system error as cause.
ErrorOr<void> write_chatgpt_login_file(const std::filesystem::path& session_folder, std::string_view text);
// Removes "auth.json"; a missing file is success. "failed to clear ChatGPT auth file {path}" +
// the system error as cause.
ErrorOr<void> clear_chatgpt_auth_file(const std::filesystem::path& session_folder);
// A ChatGPT login state is present, or else "auth.json" is an object whose "auth_mode" is
// "chatgpt". "failed to read ChatGPT auth file {path}" / "failed to parse ChatGPT auth file
// {path}" with the cause.
ErrorOr<bool> chatgpt_login_active(const std::filesystem::path& session_folder);
// "chatgpt.file" parsed as JSON; null when it cannot be read or does not parse.
json::Value chatgpt_login_value(const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
