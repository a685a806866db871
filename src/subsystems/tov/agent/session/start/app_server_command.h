// How a session starts its agent program: `codex_bin --listen stdio://` in the session folder,
// with the server's environment and the session's own variables on top.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "subsystems/tov/agent/app_server_process.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// Where the local server serves the artifacts of agent sessions.
inline constexpr std::string_view kArtifactBaseUrl = "http://127.0.0.1:4875/api/artifacts";

// The child's PATH: `bin_dir`, ":" and the server's PATH (`bin_dir` and ":" without one, or with
// an empty one); the server's PATH unchanged (the empty text without one) when `bin_dir` itself
// holds a ":", since it cannot be one entry of a list.
std::string child_search_path(const std::filesystem::path& bin_dir, const std::optional<std::string>& server_path);

// The command of a session's agent program, in this order: CODEX_HOME (the agent home), PATH,
// OPENAI_API_KEY (only with a key), CLIENT_UUID (only with a client page) and
// VANTREL_ARTIFACT_BASE_URL. `server_path` is the server's own PATH.
AppServerCommand app_server_command(const AgentPaths& paths, const AgentSessionWorkspace& workspace,
                                    const std::optional<std::string>& api_key,
                                    const std::optional<std::string>& client_uuid,
                                    const std::optional<std::string>& server_path);

}  // namespace vantrel::tov
