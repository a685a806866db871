// Filling the agent home of a session before the agent program starts: the login state files,
// the bundled skills, config.toml rendered from its template, <session>/AGENTS.md and the
// command rules. Sessions of one page origin share the session folder, so every run finds what
// earlier runs left and keeps what the user or the agent changed where the steps say so.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/agent/session.h"

namespace vantrel::tov {

// Runs every step in order and stops at the first failure, which names the step and carries
// the system's, the archive reader's or the parser's error as its cause. Nothing is rolled back.
ErrorOr<void> prepare_agent_home(const AgentPaths& paths, const std::filesystem::path& session_folder,
                                 const AgentRequestContext& context);

}  // namespace vantrel::tov
