// How the start and the stop of the system are told to the splash window: events
// named "system://lifecycle" whose payload is a JSON object tagged by "kind".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::system {

inline constexpr std::string_view lifecycle_event_name = "system://lifecycle";
inline constexpr std::string_view lifecycle_event_target = "splash";

struct LifecycleEvent {
    struct Starting {
        std::uint64_t subsystem_count = 0;
    };
    struct SubsystemStarting {
        std::string subsystem_id;
    };
    struct SubsystemRunning {
        std::string subsystem_id;
        // The id the subsystem's process manager gave, not the OS process id.
        std::uint64_t process_id = 0;
    };
    struct SubsystemOutput {
        std::string subsystem_id;
        std::string message;  // one stdout line of the subsystem
    };
    struct SubsystemFailed {
        std::string subsystem_id;
        std::string message;
    };
    struct SubsystemStopping {
        std::string subsystem_id;
    };
    struct Running {};
    struct Failed {
        std::string message;
    };
    struct Stopping {};
    struct SubsystemStopped {
        std::string subsystem_id;
    };
    struct Stopped {};

    std::variant<Starting, SubsystemStarting, SubsystemRunning, SubsystemOutput, SubsystemFailed, SubsystemStopping,
                 Running, Failed, Stopping, SubsystemStopped, Stopped>
        value;
};

// The payload: "kind" first, then the kind's members in their fixed order.
[[nodiscard]] json::OrderedValue lifecycle_event_value(const LifecycleEvent& event);
// The same as compact JSON, e.g. {"kind":"subsystemRunning","subsystemId":"tov","processId":1}.
[[nodiscard]] std::string lifecycle_event_json(const LifecycleEvent& event);

// Delivers a named event to the windows with a given label. The desktop shell
// implements it; a failure (no such window, a closed one) is the shell's to swallow
// or report, and the caller ignores it.
class LifecycleEventEmitter {
public:
    virtual ~LifecycleEventEmitter() = default;
    // The payload keeps the members in the order the peers read ("kind" first).
    virtual ErrorOr<void> emit_to(std::string_view label, std::string_view event_name,
                                  json::OrderedValue payload) = 0;
};

// Sends `event` to the splash window. Without an emitter the event is dropped; nothing
// is reported to the caller whatever happens.
void emit_lifecycle_event(LifecycleEventEmitter* emitter, LifecycleEvent event);

}  // namespace vantrel::system
