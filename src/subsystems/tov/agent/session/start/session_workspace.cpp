/*
 * Builds a session's folders and configuration step by step and stops at the first step that
 * fails. The workspace paths come from the server URL of the request, so the same URL leads back
 * to the same folders. The folder is entered in the registry last, which means that only a fully
 * prepared workspace can be found there.
 */
#include "subsystems/tov/agent/session/start/session_workspace.h"

#include <system_error>

#include "subsystems/tov/agent/agent_registry.h"
#include "subsystems/tov/agent/session/agent_home.h"
#include "subsystems/tov/agent/session/agent_home_folder.h"
#include "subsystems/tov/agent/session/agent_home_texts.h"
#include "subsystems/tov/agent/session/session_trust.h"
#include "subsystems/tov/agent/session/start/global_codex_config.h"
#include "subsystems/tov/agent/session/start/start_texts.h"

namespace vantrel::tov {

namespace stdfs = std::filesystem;
namespace texts = start_texts;

namespace {

using agent_home_texts::failed;

// Makes missing parents too and accepts an existing folder, so preparing the same workspace again
// succeeds.
ErrorOr<void> create_folder(std::string_view message, const stdfs::path& folder) {
    std::error_code ec;
    stdfs::create_directories(folder, ec);
    if (ec) return make_error(failed(message, folder, Error::from_errno(ec.value())));
    return {};
}

}  // namespace

ErrorOr<AgentSessionWorkspace> prepare_session_workspace(const AgentPaths& paths, const AgentRequestContext& context,
                                                         AgentSessionDirs& dirs) {
    const auto workspace = AgentSessionWorkspace::for_server_url(context.server_url);
    TRY(ensure_global_codex_config(paths.default_config_template));
    // Comes before the trust entry, which is written to the config.toml inside this agent home.
    if (auto made = create_agent_home(workspace.session_folder); !made)
        return make_error(failed(texts::create_codex_home, workspace.agent_home, std::move(made).error()));
    TRY(ensure_session_trust(workspace.session_folder));
    TRY(create_folder(texts::create_session_root, workspace.session_folder));
    TRY(create_folder(texts::create_history, workspace.history_folder));
    TRY(create_folder(texts::create_artifacts, workspace.artifacts_folder));
    TRY(prepare_agent_home(paths, workspace.session_folder, context));
    log::info(texts::kSessionLog, "created session workspace", {{"session_dir", workspace.session_folder.string()}});
    // A request without a client uuid has no key to be entered under; its workspace is still
    // returned.
    if (context.client_uuid) dirs.set(*context.client_uuid, workspace.session_folder);
    return workspace;
}

}  // namespace vantrel::tov
