#include "shell/bridge/bridge_message.h"

#include <memory>
#include <string>

#include "shell/schemes/app_url.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {

namespace {

// The values of the arguments that are at least this long stay as the page's checked text
// until a handler reads them: a handler that writes them out as JSON takes them as they are.
constexpr json::ParseOptions unread_large_arguments{.unread_depth = 2, .unread_min_bytes = 64 * 1024};

}  // namespace

ErrorOr<BridgeMessage> read_bridge_message(std::string_view text) {
    auto parsed = json::parse(std::make_shared<const std::string>(text), unread_large_arguments);
    if (!parsed || parsed->kind() != json::Node::Kind::object) return make_error(std::string(texts::page_call_malformed));
    const json::Position at = parsed->position();
    std::optional<json::Node> key, command, args;
    for (auto& [name, value] : std::move(*parsed).take_members()) {
        std::optional<json::Node>* slot = name == "key" ? &key : name == "command" ? &command : name == "args" ? &args : nullptr;
        if (!slot) continue;
        if (*slot) return make_error(std::string(texts::page_call_malformed));
        slot->emplace(std::move(value));
    }
    if (!key || key->kind() != json::Node::Kind::string || !command || command->kind() != json::Node::Kind::string ||
        command->as_string().empty()) {
        return make_error(std::string(texts::page_call_malformed));
    }
    BridgeMessage message{key->as_string(), command->as_string(), json::Node::object({}, at)};
    if (args && !args->is_null()) {
        if (args->kind() != json::Node::Kind::object) return make_error(texts::args_not_an_object(message.command));
        message.args = std::move(*args);
    }
    return message;
}

ErrorOr<json::Node> read_link_message(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed || parsed->kind() != json::Node::Kind::object) return make_error(std::string(texts::page_call_malformed));
    return std::move(*parsed);
}

ErrorOr<void> check_bridge_caller(const BridgeMessage& message, std::string_view expected_key,
                                  const BridgeCaller& caller) {
    // Every byte is compared, so the time taken says nothing about how much of a guess matched.
    unsigned char difference = message.key.size() == expected_key.size() ? 0 : 1;
    for (std::size_t i = 0; i < message.key.size() && i < expected_key.size(); ++i) {
        difference |= static_cast<unsigned char>(message.key[i] ^ expected_key[i]);
    }
    if (difference != 0 || expected_key.empty()) return make_error(std::string(texts::page_call_bad_key));
    if (!caller.webview_label || caller.webview_label->empty()) {
        return make_error(std::string(texts::page_call_unknown_webview));
    }
    if (!is_app_url(caller.current_url)) return make_error(std::string(texts::page_call_foreign_page));
    return {};
}

}  // namespace vantrel::shell
