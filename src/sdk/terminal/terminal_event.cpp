#include "sdk/terminal/terminal_event.h"

#include <string_view>

#include "base/json/byte_list.h"
#include "base/json/value.h"

namespace vantrel::sdk::terminal {

namespace {

constexpr std::string_view data_tail = R"(,"code":null,"message":null})";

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

DataEvents::DataEvents(const SessionLabel& label) {
    const json::OrderedValue head{{"applicationId", label.application_id},
                                  {"terminalId", label.terminal_id},
                                  {"terminalKey", label.terminal_key},
                                  {"kind", "data"}};
    head_ = json::write(head);
    head_.pop_back();  // the closing brace: the members after "kind" follow
    head_ += R"(,"data":)";
}

std::string DataEvents::operator()(std::span<const std::byte> bytes) const {
    std::string text;
    text.reserve(head_.size() + bytes.size() * 4 + 2 + data_tail.size());
    text += head_;
    json::append_byte_list(text, bytes);
    text += data_tail;
    return text;
}

std::string data_event(const SessionLabel& label, std::span<const std::byte> bytes) {
    return DataEvents(label)(bytes);
}

std::string exit_event(const SessionLabel& label, std::uint32_t code) {
    json::OrderedValue payload = event(label, "exit");
    payload["code"] = code;
    return json::write(payload);
}

std::string error_event(const SessionLabel& label, std::string message) {
    json::OrderedValue payload = event(label, "error");
    payload["message"] = std::move(message);
    return json::write(payload);
}

}  // namespace vantrel::sdk::terminal
