/*
 * Turns the JSON text of a page's call into a key, a command name and an argument object, then
 * decides whether its sender may call at all. Reading refuses malformed shapes; the check works on
 * the message read, comparing its key first and looking at the webview and its URL after that.
 */
#include "shell/bridge_message.h"

#include "shell/app_url.h"
#include "shell/shell_texts.h"

namespace vantrel::shell {

ErrorOr<BridgeMessage> read_bridge_message(std::string_view text) {
    // With exceptions off, text that does not parse gives a discarded value, which is no object,
    // so the next test refuses it too.
    auto value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object()) return make_error(std::string(texts::page_call_malformed));
    const auto key = value.find("key");
    const auto command = value.find("command");
    if (key == value.end() || !key->is_string() || command == value.end() || !command->is_string() ||
        command->get_ref<const std::string&>().empty()) {
        return make_error(std::string(texts::page_call_malformed));
    }
    BridgeMessage message;
    message.key = key->get<std::string>();
    message.command = command->get<std::string>();
    if (const auto args = value.find("args"); args != value.end() && !args->is_null()) {
        if (!args->is_object()) return make_error(texts::args_not_an_object(message.command));
        message.args = std::move(*args);
    }
    return message;
}

ErrorOr<void> check_bridge_caller(const BridgeMessage& message, std::string_view expected_key,
                                  const BridgeCaller& caller) {
    // Every byte is compared, so the time taken says nothing about how much of a guess matched.
    unsigned char difference = message.key.size() == expected_key.size() ? 0 : 1;
    // The loop stops at the shorter key. A length mismatch has already set a bit that OR cannot
    // clear, so "ab" against "abc" still fails.
    for (std::size_t i = 0; i < message.key.size() && i < expected_key.size(); ++i) {
        difference |= static_cast<unsigned char>(message.key[i] ^ expected_key[i]);
    }
    // Two empty keys would compare equal, hence the separate test.
    if (difference != 0 || expected_key.empty()) return make_error(std::string(texts::page_call_bad_key));
    if (!caller.webview_label || caller.webview_label->empty()) {
        return make_error(std::string(texts::page_call_unknown_webview));
    }
    if (!is_app_url(caller.current_url)) return make_error(std::string(texts::page_call_foreign_page));
    return {};
}

}  // namespace vantrel::shell
