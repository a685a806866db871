// Where the agent program, the MCP programs and the agent's configuration templates are:
// resolved once at start-up and shared read-only by every handler of the server.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/error.h"

namespace vantrel::tov {

struct AgentPaths {
    std::string codex_bin;
    std::filesystem::path bin_dir;
    std::filesystem::path default_config_template;
    std::filesystem::path config_template;
    std::filesystem::path agents_template;
    std::filesystem::path rules_template;
    std::filesystem::path mcp_dir;
    std::filesystem::path mcp_bin;
};

// Copies share the same immutable values.
struct AgentAppState {
    std::shared_ptr<const AgentPaths> paths;
    const AgentPaths& operator*() const { return *paths; }
    const AgentPaths* operator->() const { return paths.get(); }
};

// Reads CODEX_APP_SERVER_BIN and VANTREL_MCP_BIN; checks no program for existence.
ErrorOr<AgentAppState> resolve_agent_paths(std::filesystem::path project_dir);
// The same, with the executable's path given (for tests); an empty path fails as a missing one.
ErrorOr<AgentAppState> resolve_agent_paths_from(std::filesystem::path project_dir,
                                                const ErrorOr<std::filesystem::path>& executable);

}  // namespace vantrel::tov
