/*
 * Turns a process manager error into text according to its kind: most texts carry the process id,
 * and an io error passes on its own message unchanged.
 */
#include "system/supervision/process_manager_error.h"

#include <fmt/format.h>

namespace vantrel::system {

std::string format_process_manager_error(const ProcessManagerError& error) {
    using Kind = ProcessManagerError::Kind;
    switch (error.kind) {
        case Kind::process_not_found: return fmt::format("managed process {} was not found", error.id);
        case Kind::zero_capacity: return "channel capacity must be greater than zero";
        case Kind::supervisor_stopped: return fmt::format("process {} supervisor has stopped", error.id);
        case Kind::event_channel_closed: return fmt::format("process {} event channel has closed", error.id);
        case Kind::not_ready_in_time: return fmt::format("process {} did not become ready in time", error.id);
        case Kind::exited_before_ready: return fmt::format("process {} exited before becoming ready", error.id);
        case Kind::supervisor_failed: return fmt::format("process {} supervisor failed: {}", error.id, error.message);
        case Kind::io: return error.io_error.message;
    }
    // Reached only with a value outside the enumerators. With no default case above, a compiler
    // can warn when a new kind has no text.
    return {};
}

}  // namespace vantrel::system
