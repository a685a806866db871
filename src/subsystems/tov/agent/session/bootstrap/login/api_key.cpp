/*
 * Stores and loads a session's API key and extracts a key from a page message. Trimming happens
 * both when the key is written and when load_openai_api_key reads it, so blanks around a key in
 * the file do no harm. The message functions only extract and store nothing; the text overload
 * parses and passes the tree to the other one.
 */
#include "subsystems/tov/agent/session/bootstrap/login/api_key.h"

#include <fmt/format.h>

#include "base/fs/read_file.h"
#include "base/json/reader.h"
#include "base/text/utf8.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"

namespace vantrel::tov {

namespace fs = std::filesystem;

namespace {

struct AgentApiKeyMessage {
    std::string type;
    std::string key;
};

}  // namespace
}  // namespace vantrel::tov

namespace vantrel::json {
// The specialisation has to stand in the namespace of its template and come before the first
// decode of the type, hence the namespaces closed and reopened around it.
template <>
struct Record<tov::AgentApiKeyMessage> {
    static constexpr std::string_view name = "AgentApiKeyMessage";
    static constexpr auto fields = std::make_tuple(required("type", &tov::AgentApiKeyMessage::type),
                                                   defaulted("key", &tov::AgentApiKeyMessage::key, ""));
};
}  // namespace vantrel::json

namespace vantrel::tov {

ErrorOr<std::string> read_openai_api_key_file(const fs::path& session_folder) {
    const fs::path file = login_state_path(session_folder, kApiKeyFile);
    auto text = vantrel::fs::read_file(file);
    if (!text)
        return make_error(fmt::format("failed to read OpenAI API key file {}: {}", file.string(), text.error().message));
    return text;
}

ErrorOr<std::string> write_openai_api_key_file(const fs::path& session_folder, std::string_view key) {
    // The folder must exist before the file can be written into it.
    if (auto made = create_agent_home(session_folder); !made)
        return make_error(fmt::format("failed to create config directory {}: {}", agent_home_folder(session_folder).string(),
                                      made.error().message));
    const fs::path file = login_state_path(session_folder, kApiKeyFile);
    const std::string trimmed(text::trim(key));
    if (auto written = write_secret_file(file, trimmed); !written)
        return make_error(
            fmt::format("failed to write OpenAI API key file {}: {}", file.string(), written.error().message));
    return trimmed;
}

ErrorOr<std::optional<std::string>> load_openai_api_key(const fs::path& session_folder) {
    const std::string text = TRY(read_openai_api_key_file(session_folder));
    // The view points into the local text, so the key is copied on return. The variable does not
    // hide the namespace of the same name, because lookup before :: ignores variables.
    const std::string_view trimmed = text::trim(text);
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
}

std::optional<std::string> api_key_from_message(std::string_view text) {
    auto node = json::parse(text);
    if (!node) return std::nullopt;
    return api_key_from_message(*node);
}

std::optional<std::string> api_key_from_message(const json::Node& node) {
    auto message = json::decode<AgentApiKeyMessage>(node);
    if (!message || message->type != "api-key") return std::nullopt;
    // The key leaves as the page sent it: " k " keeps its blanks until write_openai_api_key_file
    // trims it.
    return std::move(message->key);
}

}  // namespace vantrel::tov
