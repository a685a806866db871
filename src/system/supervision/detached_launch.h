// Starting an application's executable that nobody supervises: no manager, no events,
// all three standard streams on /dev/null. The child is still reaped when it exits.
// Blocking: run it on the blocking pool.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace vantrel::system {

// On success the JSON text {"detached":true,"id":<the OS process id>}; on failure
// "could not start application executable <path>: <the system's text>". `env` is set
// on top of the inherited environment, in order.
[[nodiscard]] ErrorOr<std::string> spawn_application_executable(
    const std::filesystem::path& executable, const std::vector<std::string>& args,
    const std::vector<std::pair<std::string, std::string>>& env);

}  // namespace vantrel::system
