#include "sdk/terminal/terminal_event.h"

namespace vantrel::sdk::terminal {

namespace {

json::Value event(const SessionLabel& label, const char* kind) {
    return json::Value{{"applicationId", label.application_id},
                       {"terminalId", label.terminal_id},
                       {"terminalKey", label.terminal_key},
                       {"kind", kind},
                       {"data", nullptr},
                       {"code", nullptr},
                       {"message", nullptr}};
}

}  // namespace

json::Value data_event(const SessionLabel& label, std::span<const std::byte> bytes) {
    json::Value payload = event(label, "data");
    json::Value::array_t data;
    data.reserve(bytes.size());
    for (const std::byte b : bytes) data.emplace_back(static_cast<std::uint8_t>(b));
    payload["data"] = std::move(data);
    return payload;
}

json::Value exit_event(const SessionLabel& label, std::uint32_t code) {
    json::Value payload = event(label, "exit");
    payload["code"] = code;
    return payload;
}

json::Value error_event(const SessionLabel& label, std::string message) {
    json::Value payload = event(label, "error");
    payload["message"] = std::move(message);
    return payload;
}

}  // namespace vantrel::sdk::terminal
