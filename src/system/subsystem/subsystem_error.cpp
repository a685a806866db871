/*
 * Turns subsystem states and subsystem errors into text. Both error formatters visit the same
 * variant with one lambda per alternative, so a new alternative without a matching lambda fails to
 * compile in each of them. One builds the sentences for messages, the other the variant name with
 * its payload. They share the state names, and both pass a process error on in the process
 * manager's own words.
 */
#include "system/subsystem/subsystem_error.h"

#include <fmt/format.h>

namespace vantrel::system {

namespace {

// The id is put between the quotes unescaped: tov gives SubsystemId("tov").
std::string debug_id(const SubsystemId& id) { return fmt::format("SubsystemId(\"{}\")", id); }

// Inherits the call operator of each lambda, so std::visit picks the handler by overload
// resolution.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

}  // namespace

std::string_view subsystem_state_name(SubsystemState state) {
    switch (state) {
        case SubsystemState::Stopped: return "Stopped";
        case SubsystemState::Starting: return "Starting";
        case SubsystemState::Running: return "Running";
        case SubsystemState::Stopping: return "Stopping";
        case SubsystemState::Failed: return "Failed";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "Failed";
}

std::string format_subsystem_error(const SubsystemError& error) {
    using E = SubsystemError;
    return std::visit(
        Overloaded{
            [](const E::DuplicateId& e) { return fmt::format("subsystem '{}' is already registered", e.id); },
            [](const E::NotFound& e) { return fmt::format("subsystem '{}' is not registered", e.id); },
            [](const E::InvalidState& e) {
                return fmt::format("subsystem '{}' cannot be operated in state {}", e.id,
                                   subsystem_state_name(e.status));
            },
            [](const E::Process& e) {
                return fmt::format("process manager error: {}", format_process_manager_error(e.error));
            },
        },
        error.value);
}

std::string debug_subsystem_error(const SubsystemError& error) {
    using E = SubsystemError;
    return std::visit(
        Overloaded{
            [](const E::DuplicateId& e) { return fmt::format("DuplicateId({})", debug_id(e.id)); },
            [](const E::NotFound& e) { return fmt::format("NotFound({})", debug_id(e.id)); },
            [](const E::InvalidState& e) {
                // Doubled braces are fmt's way to print one: InvalidState { id:
                // SubsystemId("tov"), status: Stopping }.
                return fmt::format("InvalidState {{ id: {}, status: {} }}", debug_id(e.id),
                                   subsystem_state_name(e.status));
            },
            [](const E::Process& e) { return fmt::format("Process({})", format_process_manager_error(e.error)); },
        },
        error.value);
}

}  // namespace vantrel::system
