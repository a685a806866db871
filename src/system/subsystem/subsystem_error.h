// The failures of the subsystem manager, with the texts lifecycle messages show.
#pragma once

#include <string>
#include <variant>

#include "system/supervision/process_manager_error.h"
#include "system/subsystem/subsystem_definition.h"

namespace vantrel::system {

struct SubsystemError {
    struct DuplicateId {
        SubsystemId id;
    };
    struct NotFound {
        SubsystemId id;
    };
    struct InvalidState {
        SubsystemId id;
        SubsystemState status;
    };
    struct Process {
        ProcessManagerError error;
    };
    std::variant<DuplicateId, NotFound, InvalidState, Process> value;
};

template <class T = void>
using SubsystemResult = std::expected<T, SubsystemError>;

// "subsystem 'tov' is already registered", "process manager error: ...", ...
[[nodiscard]] std::string format_subsystem_error(const SubsystemError& error);
// The variant name and its payload's debug form: DuplicateId(SubsystemId("tov")).
[[nodiscard]] std::string debug_subsystem_error(const SubsystemError& error);

}  // namespace vantrel::system
