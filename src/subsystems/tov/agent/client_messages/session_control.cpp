/*
 * Decides whether a text is an interrupt, a JSON-RPC message or turn input. The bare command words
 * are compared first, since they are not JSON; after that the two predicates are applied to the
 * parsed object. Whatever fits neither is input, including malformed JSON, so classification has
 * no error result.
 */
#include "subsystems/tov/agent/client_messages/session_control.h"

#include <string>

namespace vantrel::tov {

namespace {

bool member_is(const json::Value& value, const char* name, std::string_view a, std::string_view b) {
    const auto member = value.find(name);
    if (member == value.end() || !member->is_string()) return false;
    const auto& text = member->get_ref<const std::string&>();
    return text == a || text == b;
}

}  // namespace

bool parse_session_control(const json::Value& value) {
    if (!value.is_object()) return false;
    return member_is(value, "type", "bridge/interrupt", "bridge/abort") ||
           member_is(value, "command", "interrupt", "abort");
}

bool is_json_rpc_message(const json::Value& value) {
    return value.is_object() && (value.contains("method") || value.contains("result") || value.contains("error"));
}

// The temporary frame can go after the call, because the result holds its own copy of the parsed
// object.
TurnText classify_turn_text(std::string_view trimmed) { return classify_turn_text(ClientFrame(std::string(trimmed))); }

TurnText classify_turn_text(const ClientFrame& frame) {
    const std::string_view trimmed = frame.trimmed();
    if (trimmed == "abort" || trimmed == "/abort" || trimmed == "interrupt" || trimmed == "/interrupt")
        return {TurnText::Kind::interrupt, nullptr};
    // The brace test keeps other JSON as input: a number, an array or the quoted string "abort" is
    // not taken as a command.
    if (!trimmed.starts_with('{') || !frame.value()) return {};
    const json::Value& value = *frame.value();
    // Control is tested before JSON-RPC, so {"command": "abort", "method": "m"} interrupts and is
    // not passed through.
    if (parse_session_control(value)) return {TurnText::Kind::interrupt, nullptr};
    if (is_json_rpc_message(value)) return {TurnText::Kind::pass_through, value};
    return {};
}

}  // namespace vantrel::tov
