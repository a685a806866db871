/*
 * Turns lifecycle events into JSON objects and hands them to an emitter. Each object begins with
 * "kind", followed by the event's own fields in the order they are assigned, which the ordered
 * value type keeps. lifecycle_event_json gives the same object as text, while emit_lifecycle_event
 * passes on the value itself.
 */
#include "system/lifecycle_events.h"

#include <exception>
#include <type_traits>

#include "base/json/value.h"

namespace vantrel::system {

namespace {

using Json = json::OrderedValue;

Json tagged(const char* kind) {
    Json out = Json::object();
    out["kind"] = kind;
    return out;
}

// Joins several lambdas into one callable; the using line makes their call operators overloads of
// each other, so the argument type picks the lambda.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

Json lifecycle_event_value(const LifecycleEvent& event) {
    using E = LifecycleEvent;
    // std::visit needs a match for every alternative and one common return type, so a new event
    // type does not compile until it has a lambda here that returns Json. A Failed event with
    // message "x" gives {"kind":"failed","message":"x"}.
    const auto visitor = Overloaded{
        [](const E::Starting& e) {
            auto out = tagged("starting");
            out["subsystemCount"] = e.subsystem_count;
            return out;
        },
        [](const E::SubsystemStarting& e) {
            auto out = tagged("subsystemStarting");
            out["subsystemId"] = e.subsystem_id;
            return out;
        },
        [](const E::SubsystemRunning& e) {
            auto out = tagged("subsystemRunning");
            out["subsystemId"] = e.subsystem_id;
            out["processId"] = e.process_id;
            return out;
        },
        [](const E::SubsystemOutput& e) {
            auto out = tagged("subsystemOutput");
            out["subsystemId"] = e.subsystem_id;
            out["message"] = e.message;
            return out;
        },
        [](const E::SubsystemFailed& e) {
            auto out = tagged("subsystemFailed");
            out["subsystemId"] = e.subsystem_id;
            out["message"] = e.message;
            return out;
        },
        [](const E::SubsystemStopping& e) {
            auto out = tagged("subsystemStopping");
            out["subsystemId"] = e.subsystem_id;
            return out;
        },
        [](const E::Running&) { return tagged("running"); },
        [](const E::Failed& e) {
            auto out = tagged("failed");
            out["message"] = e.message;
            return out;
        },
        [](const E::Stopping&) { return tagged("stopping"); },
        [](const E::SubsystemStopped& e) {
            auto out = tagged("subsystemStopped");
            out["subsystemId"] = e.subsystem_id;
            return out;
        },
        [](const E::Stopped&) { return tagged("stopped"); },
    };
    return std::visit(visitor, event.value);
}

std::string lifecycle_event_json(const LifecycleEvent& event) { return json::write(lifecycle_event_value(event)); }

void emit_lifecycle_event(LifecycleEventEmitter* emitter, LifecycleEvent event) {
    // A null emitter is allowed and means that nobody listens; the event is then not even
    // converted.
    if (!emitter) return;
    try {
        // The conversion is inside the try as well, so a standard exception from building the
        // value is swallowed just like one from emitting it.
        json::OrderedValue payload(lifecycle_event_value(event));
        (void)emitter->emit_to(lifecycle_event_target, lifecycle_event_name, std::move(payload));
    } catch (const std::exception&) {
        // The event is lost; the caller is never told.
    }
}

}  // namespace vantrel::system
