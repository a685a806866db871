/*
 * Assembles the agent program's path, arguments, working folder and environment as plain data; it
 * starts nothing itself.
 */
#include "subsystems/tov/agent/session/start/app_server_command.h"

namespace vantrel::tov {

std::string child_search_path(const std::filesystem::path& bin_dir, const std::optional<std::string>& server_path) {
    const std::string& folder = bin_dir.native();
    // "/opt/a" with "/usr/bin" gives "/opt/a:/usr/bin", but a folder "/opt/a:b" would be read as
    // the two entries "/opt/a" and "b", so it is left out.
    if (folder.find(':') != std::string::npos) return server_path.value_or("");
    return folder + ":" + server_path.value_or("");
}

AppServerCommand app_server_command(const AgentPaths& paths, const AgentSessionWorkspace& workspace,
                                    const std::optional<std::string>& api_key,
                                    const std::optional<std::string>& client_uuid,
                                    const std::optional<std::string>& server_path) {
    AppServerCommand command{.program = paths.codex_bin,
                             .args = {"--listen", "stdio://"},
                             .working_folder = workspace.session_folder,
                             .env = {}};
    // Points the program at the session's own agent home instead of the user's global one.
    command.env.emplace_back("CODEX_HOME", workspace.agent_home.native());
    command.env.emplace_back("PATH", child_search_path(paths.bin_dir, server_path));
    // An absent key or client page adds no variable at all, rather than one with an empty value.
    if (api_key) command.env.emplace_back("OPENAI_API_KEY", *api_key);
    if (client_uuid) command.env.emplace_back("CLIENT_UUID", *client_uuid);
    command.env.emplace_back("VANTREL_ARTIFACT_BASE_URL", std::string(kArtifactBaseUrl));
    return command;
}

}  // namespace vantrel::tov
