/*
 * Answers the page's login requests from the files in the session folder, and changes those files
 * on a start or a logout. Text enters through handle_login_bridge_message, bridge_message rejects
 * what is no typed object, and handle_login_request acts on the type. The selector names the
 * chosen provider, while the key file and the ChatGPT login state tell whether there is a login
 * for it. Nothing is cached here, so an answer reflects the files at that moment.
 */
#include "subsystems/tov/agent/session/bootstrap/login/login_bridge.h"

#include "base/json/node.h"
#include "base/text/utf8.h"
#include "subsystems/tov/agent/session/bootstrap/login/api_key.h"
#include "subsystems/tov/agent/session/bootstrap/login/browser.h"
#include "subsystems/tov/agent/session/bootstrap/login/login_state.h"
#include "subsystems/tov/agent/agent_registry.h"

namespace vantrel::tov {

namespace fs = std::filesystem;

json::Value login_snapshot_frame(bool logged_in, std::optional<std::string> provider, json::Value login) {
    return json::Value{{"payload",
                        {{"loggedIn", logged_in},
                         {"login", std::move(login)},
                         {"provider", provider ? json::Value(std::move(*provider)) : json::Value(nullptr)}}},
                       {"type", "bridge/login/snapshot"}};
}

ErrorOr<json::Value> login_snapshot_for_selector(std::string_view selector, const fs::path& session_folder) {
    if (selector.empty()) return login_snapshot_frame(false, std::nullopt, nullptr);
    if (selector == kChatgptSelector) {
        json::Value login = chatgpt_login_value(session_folder);
        // This has to be settled before the login value is moved into the frame.
        const bool logged_in = !login.is_null();
        return login_snapshot_frame(logged_in, std::string(kChatgptSelector), std::move(login));
    }
    if (selector == kApiKeySelector) {
        // A missing key file makes the whole request fail through TRY; a file of blanks only is
        // answered with loggedIn false.
        const std::string key = TRY(read_openai_api_key_file(session_folder));
        return login_snapshot_frame(!text::trim(key).empty(), std::string(kApiKeySelector), nullptr);
    }
    return login_snapshot_frame(false, std::string(selector), nullptr);
}

std::string login_start_provider(const json::Value& message) {
    const json::Value::json_pointer nested("/payload/provider");
    // A nested provider that is not a string falls through to the outer one: {"payload":
    // {"provider": 7}, "provider": "x"} gives "x".
    if (message.contains(nested) && message.at(nested).is_string()) return message.at(nested).get<std::string>();
    if (auto it = message.find("provider"); it != message.end() && it->is_string()) return it->get<std::string>();
    return std::string(kChatgptSelector);
}

std::optional<json::Value> bridge_message(std::string_view text) {
    const std::string_view trimmed = text::trim(text);
    // The look at the first character spares other text a full parse.
    if (trimmed.empty() || !trimmed.starts_with('{')) return std::nullopt;
    auto value = json::parse_value(trimmed);
    if (!value || !value->is_object() || value->empty()) return std::nullopt;
    auto type = value->find("type");
    if (type == value->end() || !type->is_string()) return std::nullopt;
    return value;
}

ErrorOr<std::optional<json::Value>> handle_login_bridge_message(AgentRegistry& registry, std::string_view text, const fs::path& session_folder) {
    auto message = bridge_message(text);
    if (!message) return std::nullopt;
    return handle_login_request(registry, *message, session_folder);
}

ErrorOr<std::optional<json::Value>> handle_login_request(AgentRegistry& registry, const json::Value& message,
                                                                const fs::path& session_folder) {
    // at() and get() throw if "type" is missing or no string, so a caller that skips
    // bridge_message has to ensure both.
    const std::string type = message.at("type").get<std::string>();

    if (type == "bridge/login/get") {
        const std::string selector = TRY(read_login_file(session_folder));
        return TRY(login_snapshot_for_selector(text::trim(selector), session_folder));
    }
    if (type == "bridge/login/start") {
        const std::string provider = login_start_provider(message);
        if (provider == kApiKeySelector) {
            // The choice is stored before the key is looked for. If the key file is missing, the
            // request ends in the read error but the selector stays written, and a later
            // "bridge/login/get" runs into the same error.
            TRY(write_login_selector(session_folder, kApiKeySelector));
            const auto key = TRY(load_openai_api_key(session_folder));
            return login_snapshot_frame(key.has_value(), provider, nullptr);
        }
        if (provider == kChatgptSelector) {
            TRY(write_login_selector(session_folder, kChatgptSelector));
            const bool active = TRY(chatgpt_login_active(session_folder));
            return login_snapshot_frame(active, provider, chatgpt_login_value(session_folder));
        }
        // Another provider leaves the files untouched: with "chatgpt" stored, a start for "x"
        // answers with "x", yet the next "bridge/login/get" still reports "chatgpt".
        return login_snapshot_frame(false, provider, nullptr);
    }
    if (type == "bridge/login/logout") {
        // The selector is emptied first, so that even if a later step fails, the next
        // "bridge/login/get" reports no provider. The pending login is cancelled last, and only
        // when the file steps succeeded and a client is known for the folder.
        TRY(write_login_selector(session_folder, ""));
        TRY(clear_chatgpt_auth_file(session_folder));
        TRY(write_chatgpt_login_file(session_folder, ""));
        if (auto client = session_client_uuid(registry.session_dirs, session_folder)) registry.logins.cancel(*client);
        return login_snapshot_frame(false, std::nullopt, nullptr);
    }
    return std::nullopt;
}

}  // namespace vantrel::tov
