// The command line of tov-subsystem and the choice of its project folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"

namespace vantrel::tov {

inline constexpr std::string_view kUsage = "usage: tov-subsystem [--project-dir PATH]";

// The folder given by "--project-dir" or "--resource-dir" (the last one wins), or none.
// Errors carry the message of the fatal "error" line.
ErrorOr<std::optional<std::filesystem::path>> parse_command_line(const std::vector<std::string>& args);

// The command line's folder, else TOV_PROJECT_DIR, else VANTREL_RESOURCE_DIR, else the working
// folder when it holds ".codex", else the executable's folder, else ".".
std::filesystem::path choose_project_dir(std::optional<std::filesystem::path> from_command_line);

}  // namespace vantrel::tov
