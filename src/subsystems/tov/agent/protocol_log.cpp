/*
 * Reduces a protocol message to its type and id and writes that as one info line. The entry points
 * differ only in the form they take the message in (text, value or parsed tree), and all of them
 * end in write_line. Each tests the log level first, so no parsing or conversion is done for a
 * line that would be dropped.
 */
#include "subsystems/tov/agent/protocol_log.h"

#include "base/json/node.h"

namespace vantrel::tov {

namespace {

constexpr std::string_view kProtocolMessage = "TOV protocol message";

// The text of `key` when `value` has it as a text.
const std::string* text_member(const json::Value& value, const char* key) {
    const auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return nullptr;
    // Points into `value` and copies nothing, so the result is valid only while `value` is left
    // alone.
    return it->get_ptr<const std::string*>();
}

std::string message_type(const json::Value& value) {
    if (!value.is_object()) return "unknown";
    // The order decides: {"type":"a","method":"b"} gives "a", while {"type":5,"method":"b"} gives
    // "b", because a member that is not a text is passed over.
    for (const char* key : {"type", "method", "event"})
        if (const std::string* text = text_member(value, key)) return *text;
    // Presence is enough here, so {"id":3,"result":null} still counts as a response.
    if (value.contains("result")) return "response";
    if (value.contains("error")) return "error";
    return "unknown";
}

void write_line(std::string_view direction, std::string_view peer, const ProtocolSummary& summary) {
    if (!kAppServerLog.enabled(log::Level::info)) return;
    // An empty id is still logged as a field; the field is left out only when the optional itself
    // is empty.
    if (summary.message_id) {
        kAppServerLog.write(log::Level::info, kProtocolMessage,
                            {{"direction", direction},
                             {"peer", peer},
                             {"message_type", summary.message_type},
                             {"message_id", *summary.message_id}});
    } else {
        kAppServerLog.write(log::Level::info, kProtocolMessage,
                            {{"direction", direction}, {"peer", peer}, {"message_type", summary.message_type}});
    }
}

}  // namespace

ProtocolSummary summarize_message(const json::Value& value) {
    ProtocolSummary summary{message_type(value), std::string()};
    if (value.is_object()) {
        // The id is written as JSON, so 7 becomes 7 and a text id keeps its quotes, which tells
        // the number 7 from the text "7".
        if (const auto it = value.find("id"); it != value.end()) summary.message_id = json::write(*it);
    }
    return summary;
}

ProtocolSummary summarize_message_text(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return {"non-json", std::nullopt};
    return summarize_message(parsed->to_value());
}

void log_protocol_message(std::string_view direction, std::string_view peer, std::string_view text) {
    if (!kAppServerLog.enabled(log::Level::info)) return;
    write_line(direction, peer, summarize_message_text(text));
}

void summarize_protocol_message(std::string_view direction, std::string_view peer, const json::Value& value) {
    if (!kAppServerLog.enabled(log::Level::info)) return;
    write_line(direction, peer, summarize_message(value));
}

void log_protocol_value(std::string_view direction, std::string_view peer, const json::Value* value) {
    if (!kAppServerLog.enabled(log::Level::info)) return;
    write_line(direction, peer, value ? summarize_message(*value) : ProtocolSummary{"non-json", std::nullopt});
}

void log_protocol_tree(std::string_view direction, std::string_view peer, const json::Node* tree) {
    if (!kAppServerLog.enabled(log::Level::info)) return;
    write_line(direction, peer, tree ? summarize_message(tree->to_value()) : ProtocolSummary{"non-json", std::nullopt});
}

}  // namespace vantrel::tov
