/*
 * Derives the text under which an answer is remembered, so that a repeated question finds it
 * again. approval_scope_key picks one of four forms by the request's kind and params, and each
 * form starts with its own prefix. What goes into a key decides how widely a remembered answer
 * applies: adding a member narrows it, and dropping one widens it.
 */
#include "subsystems/tov/agent/message_approvals/scope_key.h"

#include <array>
#include <string_view>

#include "subsystems/tov/agent/message_approvals/json_members.h"

namespace vantrel::tov {
namespace {

// Names are compared exactly, case included, and dropped with whatever value they hold.
constexpr std::array<std::string_view, 4> kDroppedIds = {"turnId", "threadId", "requestId", "elicitationId"};

bool is_dropped(const std::string& name) {
    for (const auto dropped : kDroppedIds)
        if (name == dropped) return true;
    return false;
}

std::string text_or(const json::Value& params, const char* pointer, std::string fallback) {
    auto text = text_at(params, pointer);
    return text ? std::move(*text) : std::move(fallback);
}

std::string network_key(const json::Value& params) {
    std::string port = "unknown-port";
    if (const json::Value* value = value_at(params, "/networkApprovalContext/port")) {
        // Only a JSON integer counts as a port. Host "h1", protocol "https" and port 443 end the
        // key in "h1:https:443", while the text "443" ends it in "unknown-port".
        if (const auto number = json_int64(*value)) port = std::to_string(*number);
    }
    return "command_execution:network:" + text_or(params, "/networkApprovalContext/host", "unknown-host") + ":" +
           text_or(params, "/networkApprovalContext/protocol", "unknown-protocol") + ":" + port;
}

std::string command_key(const json::Value& params) {
    json::Value scope = json::Value::object();
    // Only these three members enter the key, so requests that differ elsewhere in their params
    // share it.
    for (const char* name : {"command", "cwd", "reason"}) {
        const json::Value* member = params.is_object() && params.contains(name) ? &params.at(name) : nullptr;
        // A missing member is written as null, so leaving out "reason" and sending it as null give
        // the same key.
        scope[name] = member != nullptr ? canonical_scope_value(*member) : json::Value(nullptr);
    }
    return "command_execution:" + json::write(scope);
}

std::string tool_call_key(const json::Value& params) {
    // The agent program names the tool in "_meta"."tool_name" when its tool parameters do not.
    std::string tool = "unknown-tool";
    // The first pointer that leads to a text wins; a mistyped entry is passed over like a missing
    // one.
    for (const char* pointer : {"/_meta/tool_params/toolName", "/_meta/tool_params/name", "/_meta/tool_name"}) {
        if (auto text = text_at(params, pointer)) {
            tool = std::move(*text);
            break;
        }
    }
    // The tool's arguments are not part of the key: two calls of one tool on one server share it
    // whatever they pass.
    return "mcp_tool_call:" + text_or(params, "/serverName", "unknown-server") + ":" + tool;
}

}  // namespace

json::Value canonical_scope_value(const json::Value& value) {
    if (value.is_array()) {
        json::Value copy = json::Value::array();
        // Elements keep their order, so ["a","b"] and ["b","a"] give different keys.
        for (const auto& element : value) copy.push_back(canonical_scope_value(element));
        return copy;
    }
    if (value.is_object()) {
        json::Value copy = json::Value::object();
        // Recursion drops the ids in nested objects too: {"x":{"turnId":"1","y":2}} becomes
        // {"x":{"y":2}}.
        for (const auto& [name, member] : value.items())
            if (!is_dropped(name)) copy[name] = canonical_scope_value(member);
        return copy;
    }
    return value;
}

std::string approval_scope_key(ApprovalKind kind, const json::Value& message) {
    // A static null gives the reference below something lasting to bind to when there are no
    // params; the lookups then find nothing and use their fallbacks.
    static const json::Value kMissing;
    const json::Value& params = message.is_object() && message.contains("params") ? message.at("params") : kMissing;
    if (kind == ApprovalKind::command) {
        // Presence alone decides, so a null context still gives a network key, made of the three
        // "unknown-" parts.
        if (params.is_object() && params.contains("networkApprovalContext")) return network_key(params);
        return command_key(params);
    }
    // A missing or mistyped kind is an empty optional, which equals no text, so such a request
    // takes the general form below.
    if (text_at(params, "/_meta/codex_approval_kind") == "mcp_tool_call") return tool_call_key(params);
    return "mcp:" + std::string(kElicitationMethod) + ":" + json::write(canonical_scope_value(params));
}

}  // namespace vantrel::tov
