// The agent home of a session, <session>/.codex: the agent program's CODEX_HOME, which holds
// the login state and so is readable by its owner only.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace vantrel::tov {

// <session>/.codex
std::filesystem::path agent_home_folder(const std::filesystem::path& session_folder);

// Creates the agent home (its parents with 0777 less the umask, the home itself 0700); an
// existing folder is left as it is. Fails with the system's error; callers say what failed.
ErrorOr<void> create_agent_home(const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
