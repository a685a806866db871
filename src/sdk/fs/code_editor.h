// Where the code editor Visual Studio Code is found, and starting it on a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::sdk::fs {

// Where the editor's package installs its command.
inline constexpr std::string_view code_editor_location = "/usr/share/code/bin/code";

// The editor's command, searched afresh each time: `fixed_location` when it is a regular file
// (links followed), else the first "<folder>/code" that is one, for the folders of
// `search_path` (PATH's form: folders separated by ":", an empty one meaning the working
// folder, which gives the bare name "code"); nothing when `search_path` is null or has none.
std::optional<std::string> find_code_command(std::string_view fixed_location, const char* search_path);
// The same with the usual location and this process's PATH.
std::optional<std::string> find_code_command();

// Starts `command` with `path` as its only argument and every standard stream on /dev/null,
// without waiting for it; it is reaped in the background. Fails only when it cannot be started.
ErrorOr<void> start_code_editor(const std::string& command, const std::string& path);

}  // namespace vantrel::sdk::fs
