/*
 * Cuts stdout chunks into complete lines, carrying an unfinished one over to the next call, and
 * holds each line against the readiness rule until one matches.
 */
#include "system/supervision/ready_line.h"

#include "base/json/node.h"

namespace vantrel::system {

namespace {

bool is_json_event(std::string_view line, std::string_view marker) {
    auto node = json::parse(line);
    if (!node || node->kind() != json::Node::Kind::object) return false;
    // With a repeated "event" member the last one counts, as it would in a map.
    const json::Node* event = nullptr;
    for (const auto& [name, value] : node->members()) {
        if (name == "event") event = &value;
    }
    // The last "event" alone decides: {"event":"up","event":1} is no match for the marker up.
    return event && event->kind() == json::Node::Kind::string && event->as_string() == marker;
}

}  // namespace

bool is_ready_line(const Readiness& readiness, std::string_view line) {
    // The whole line must equal the marker, so "ready now" does not match "ready".
    if (const auto* rule = std::get_if<Readiness::StdoutLine>(&readiness.rule)) return line == rule->marker;
    if (const auto* rule = std::get_if<Readiness::JsonEvent>(&readiness.rule)) return is_json_event(line, rule->marker);
    return false;
}

bool ReadyLineScanner::feed(std::string_view chunk) {
    lines_.append(chunk);
    while (const auto complete = lines_.next_line()) {
        std::string_view line = *complete;
        while (line.ends_with('\r')) line.remove_suffix(1);
        // Returns at the first match, so a ready line is found even when more output follows it in
        // the same chunk.
        if (is_ready_line(readiness_, line)) return true;
    }
    return false;
}

}  // namespace vantrel::system
