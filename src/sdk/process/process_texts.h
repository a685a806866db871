// The texts of the application process commands that are not the process manager's own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace vantrel::sdk::process::texts {

// Only the run command's row asks for it; write and stop depend on ownership.
inline constexpr std::string_view run_permission = "process:run";
inline constexpr std::string_view shutting_down = "application is shutting down";
// Handed to run_blocking_task with its placeholder still unfilled.
inline constexpr std::string_view launch_task_failed = "process launch task failed: {}";

inline std::string not_owner(std::uint64_t process_id) {
    return fmt::format("application does not own process {}", process_id);
}
inline std::string input_closed(std::uint64_t process_id) {
    return fmt::format("process {} input has closed", process_id);
}
// An empty name leaves nothing after the colon.
inline std::string invalid_env_name(std::string_view name) {
    return fmt::format("invalid process environment variable name: {}", name);
}
// Names the variable only; its value is left out of the text.
inline std::string env_value_has_nul(std::string_view name) {
    return fmt::format("process environment variable {} contains a null byte", name);
}

}  // namespace vantrel::sdk::process::texts
