/*
 * Builds the JSON texts of a session's events. Exit and error events start from one object with
 * every member present and null where unused, then fill in their own; data events go through a
 * writer that keeps the fixed members ready, as they are sent for every chunk.
 */
#include "sdk/terminal/terminal_event.h"

#include <string_view>

#include "base/json/value.h"

namespace vantrel::sdk::terminal {

namespace {

json::OrderedValue event(const SessionLabel& label, const char* kind) {
    return json::OrderedValue{{"applicationId", label.application_id},
                              {"terminalId", label.terminal_id},
                              {"terminalKey", label.terminal_key},
                              {"kind", kind},
                              {"data", nullptr},
                              {"code", nullptr},
                              {"message", nullptr}};
}

}  // namespace

ByteDataEvents data_events(const SessionLabel& label) {
    // The list stops at "kind" so that "data", written for each chunk, comes next.
    return ByteDataEvents(json::OrderedValue{{"applicationId", label.application_id},
                                             {"terminalId", label.terminal_id},
                                             {"terminalKey", label.terminal_key},
                                             {"kind", "data"}});
}

std::string data_event(const SessionLabel& label, std::span<const std::byte> bytes) {
    return data_events(label)(bytes);
}

std::string exit_event(const SessionLabel& label, std::uint32_t code) {
    json::OrderedValue payload = event(label, "exit");
    // The key exists already, so the value replaces the null in place and the member order stays.
    payload["code"] = code;
    return json::write(payload);
}

std::string error_event(const SessionLabel& label, std::string message) {
    json::OrderedValue payload = event(label, "error");
    payload["message"] = std::move(message);
    return json::write(payload);
}

}  // namespace vantrel::sdk::terminal
