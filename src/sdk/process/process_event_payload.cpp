/*
 * Turns one event of a supervised process into the JSON text sent to the application's page.
 * Output events take a short path through a prepared ByteDataEvents, one for stdout and one for
 * stderr, both built in the constructor. Other events are first reduced to a Members triple of
 * kind, code and message, which is then written with the two ids and a null "data".
 */
#include "sdk/process/process_event_payload.h"

#include <type_traits>
#include <variant>

#include "base/json/value.h"

namespace vantrel::sdk::process {

namespace {

using system::ProcessEvent;
using system::ProcessState;

struct Members {
    // Points at a string literal, so nothing has to own it.
    const char* kind;
    json::OrderedValue code;
    json::OrderedValue message;
};

Members state_members(const ProcessState& state) {
    return std::visit(
        [](const auto& s) -> Members {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, ProcessState::Starting>) return {"starting", nullptr, nullptr};
            if constexpr (std::is_same_v<S, ProcessState::Running>) return {"running", nullptr, nullptr};
            if constexpr (std::is_same_v<S, ProcessState::Stopping>) return {"stopping", nullptr, nullptr};
            // A present code is written as a number, zero included: code 3 gives "code":3, and an
            // absent one gives null.
            if constexpr (std::is_same_v<S, ProcessState::Exited>)
                return {"exit", s.code ? json::OrderedValue(*s.code) : json::OrderedValue(nullptr), nullptr};
            if constexpr (std::is_same_v<S, ProcessState::Failed>) return {"error", nullptr, s.message};
        },
        state.value);
}

ByteDataEvents output_events(std::string_view application_id, std::uint64_t process_id, const char* kind) {
    // These members must keep the order used for the other events in operator() below.
    return ByteDataEvents(
        json::OrderedValue{{"applicationId", application_id}, {"processId", process_id}, {"kind", kind}});
}

}  // namespace

ProcessEventPayloads::ProcessEventPayloads(std::string_view application_id, std::uint64_t process_id)
    : application_id_(application_id),
      process_id_(process_id),
      stdout_(output_events(application_id, process_id, "stdout")),
      stderr_(output_events(application_id, process_id, "stderr")) {}

std::string ProcessEventPayloads::operator()(const ProcessEvent& event) const {
    // Output returns here, before the visit, whose result for Stdout and Stderr is only an empty
    // kind.
    if (const auto* out = std::get_if<ProcessEvent::Stdout>(&event.value)) return stdout_(std::string_view(out->bytes));
    if (const auto* err = std::get_if<ProcessEvent::Stderr>(&event.value)) return stderr_(std::string_view(err->bytes));
    Members m = std::visit(
        [](const auto& e) -> Members {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, ProcessEvent::StdinError>) return {"stdinError", nullptr, e.message};
            if constexpr (std::is_same_v<E, ProcessEvent::State>) return state_members(e.state);
            return {"", nullptr, nullptr};  // output: written above
        },
        event.value);
    const json::OrderedValue payload{{"applicationId", application_id_}, {"processId", process_id_},
                                     {"kind", m.kind},                   {"data", nullptr},
                                     {"code", std::move(m.code)},        {"message", std::move(m.message)}};
    return json::write(payload);
}

// Builds both output prefixes anew on each call; for a stream of events, keep one
// ProcessEventPayloads instead.
std::string process_event_payload(std::string_view application_id, std::uint64_t process_id,
                                  const ProcessEvent& event) {
    return ProcessEventPayloads(application_id, process_id)(event);
}

}  // namespace vantrel::sdk::process
