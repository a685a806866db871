#include "subsystems/tov/agent/client_messages/api_key_answers.h"

#include "base/text/utf8.h"
#include "subsystems/tov/agent/client_messages/bridge_requests.h"
#include "subsystems/tov/agent/session/bootstrap/login/api_key.h"

namespace vantrel::tov {

namespace {

json::Value key_snapshot(std::string key) {
    return json::Value{{"payload", {{"key", std::move(key)}}}, {"type", "bridge/openai-api-key/snapshot"}};
}

}  // namespace

std::optional<std::string> api_key_update_key(const json::Value& message) {
    for (const char* pointer : {"/key", "/payload/key", "/payload", "/config"}) {
        const json::Value::json_pointer at(pointer);
        if (message.contains(at) && message.at(at).is_string()) return message.at(at).get<std::string>();
    }
    return std::nullopt;
}

ErrorOr<json::Value> answer_api_key_get(const std::filesystem::path& session_folder) {
    const std::string stored = TRY(read_openai_api_key_file(session_folder));
    const std::string_view key = text::trim(stored);
    if (key.empty()) return bridge_error_frame(kApiKeyMissing);
    return key_snapshot(std::string(key));
}

ErrorOr<json::Value> answer_api_key_update(const std::filesystem::path& session_folder,
                                           const std::optional<std::string>& key) {
    if (!key) return bridge_error_frame(kApiKeyUpdateNeedsKey);
    return key_snapshot(TRY(write_openai_api_key_file(session_folder, *key)));
}

}  // namespace vantrel::tov
