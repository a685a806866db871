/*
 * Answers the page's configuration requests by turning a message into a call of the configuration
 * file functions and wrapping the result in a snapshot object. An update first settles which value
 * it carries, then turns away one that is no object, and only then picks the store operation by
 * its mode. File errors leave through TRY, while a badly shaped request gets an ordinary reply.
 */
#include "subsystems/tov/agent/session/config_bridge.h"

#include <string>

#include "subsystems/tov/agent/session/config_file.h"

namespace vantrel::tov {

namespace {

enum class UpdateMode { replace, keys, patch };

UpdateMode update_mode(const json::Value& message) {
    const auto mode = message.find("mode");
    if (mode == message.end() || !mode->is_string()) return UpdateMode::patch;
    const auto& text = mode->get_ref<const std::string&>();
    if (text == "full" || text == "replace" || text == "overwrite") return UpdateMode::replace;
    if (text == "replace_keys") return UpdateMode::keys;
    return UpdateMode::patch;
}

json::Value carried_config(const json::Value& message) {
    // Presence decides, not shape: {"payload":null,"config":{"a":1}} carries null and ends in the
    // "bridge/error" reply without "config" being tried.
    if (const auto payload = message.find("payload"); payload != message.end()) return *payload;
    if (const auto config = message.find("config"); config != message.end()) return *config;
    return inline_config_from_message(message);
}

json::Value snapshot(std::string_view mode, json::Value config) {
    return json::Value{{"type", "bridge/config/snapshot"}, {"mode", mode}, {"payload", std::move(config)}};
}

}  // namespace

json::Value inline_config_from_message(const json::Value& message) {
    if (!message.is_object()) return nullptr;
    json::Value config = message;
    for (const char* reserved : {"type", "mode", "config", "payload"}) config.erase(reserved);
    return config;
}

ErrorOr<json::Value> answer_config_get(const std::filesystem::path& session_folder) {
    json::Value reply = snapshot("full", TRY(read_session_config(session_folder)));
    reply["capabilities"] = json::Value{{"mcpOAuthBrowser", true}};
    return reply;
}

ErrorOr<json::Value> answer_config_update(const json::Value& message, const std::filesystem::path& session_folder) {
    const json::Value config = carried_config(message);
    if (!config.is_object())
        return json::Value{{"type", "bridge/error"},
                           {"message", "bridge/config/update requires an object payload or config value"}};
    switch (update_mode(message)) {
    case UpdateMode::keys:
        // Reported as "patch" like the laying-over mode, though nested objects fare differently:
        // stored {"a":{"x":1}} updated with {"a":{"y":2}} becomes {"a":{"y":2}} here, but
        // {"a":{"x":1,"y":2}} there.
        return snapshot("patch", TRY(apply_session_config_keys(session_folder, config)));
    case UpdateMode::replace:
        return snapshot("replace", TRY(update_session_config(session_folder, config, true)));
    case UpdateMode::patch:
        break;
    }
    return snapshot("patch", TRY(update_session_config(session_folder, config, false)));
}

}  // namespace vantrel::tov
