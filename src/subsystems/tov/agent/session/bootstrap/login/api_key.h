// The OpenAI API key of a session ("openai-api-key.file" in its agent home) and the page's
// message that hands one over.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/node.h"

namespace vantrel::tov {

// The file whole, untrimmed; "failed to read OpenAI API key file {path}: {system error}" (a
// missing file too).
ErrorOr<std::string> read_openai_api_key_file(const std::filesystem::path& session_folder);
// Stores the trimmed key (0600) and returns it, also when it is empty. "failed to create config
// directory {path}: {system error}", "failed to write OpenAI API key file {path}: {system error}".
ErrorOr<std::string> write_openai_api_key_file(const std::filesystem::path& session_folder, std::string_view key);
// The trimmed key of the file; none when nothing remains. A missing file is the read error.
ErrorOr<std::optional<std::string>> load_openai_api_key(const std::filesystem::path& session_folder);

// The key of a page message {"type": "api-key", "key": text}, "key" the empty text when absent
// and other members ignored; none when the text is no such message.
std::optional<std::string> api_key_from_message(std::string_view text);
// The same for a text read already into its tree.
std::optional<std::string> api_key_from_message(const json::Node& message);

}  // namespace vantrel::tov
