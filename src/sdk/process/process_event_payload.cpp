#include "sdk/process/process_event_payload.h"

#include <string>
#include <type_traits>
#include <variant>

namespace vantrel::sdk::process {

namespace {

using system::ProcessEvent;
using system::ProcessState;

json::Value bytes_of(const std::string& chunk) {
    json::Value data = json::Value::array();
    for (const char byte : chunk) data.push_back(static_cast<unsigned char>(byte));
    return data;
}

struct Members {
    const char* kind;
    json::Value data;
    json::Value code;
    json::Value message;
};

Members state_members(const ProcessState& state) {
    return std::visit(
        [](const auto& s) -> Members {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, ProcessState::Starting>) return {"starting", nullptr, nullptr, nullptr};
            if constexpr (std::is_same_v<S, ProcessState::Running>) return {"running", nullptr, nullptr, nullptr};
            if constexpr (std::is_same_v<S, ProcessState::Stopping>) return {"stopping", nullptr, nullptr, nullptr};
            if constexpr (std::is_same_v<S, ProcessState::Exited>)
                return {"exit", nullptr, s.code ? json::Value(*s.code) : json::Value(nullptr), nullptr};
            if constexpr (std::is_same_v<S, ProcessState::Failed>) return {"error", nullptr, nullptr, s.message};
        },
        state.value);
}

Members members_of(const ProcessEvent& event) {
    return std::visit(
        [](const auto& e) -> Members {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ProcessEvent::Stdout>) return {"stdout", bytes_of(e.bytes), nullptr, nullptr};
            if constexpr (std::is_same_v<E, ProcessEvent::Stderr>) return {"stderr", bytes_of(e.bytes), nullptr, nullptr};
            if constexpr (std::is_same_v<E, ProcessEvent::StdinError>) return {"stdinError", nullptr, nullptr, e.message};
            if constexpr (std::is_same_v<E, ProcessEvent::State>) return state_members(e.state);
        },
        event.value);
}

}  // namespace

json::Value process_event_payload(std::string_view application_id, std::uint64_t process_id,
                                  const ProcessEvent& event) {
    Members m = members_of(event);
    return json::Value{{"applicationId", application_id}, {"processId", process_id}, {"kind", m.kind},
                       {"data", std::move(m.data)},       {"code", std::move(m.code)}, {"message", std::move(m.message)}};
}

}  // namespace vantrel::sdk::process
