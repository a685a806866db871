// The workspace of a session: the folder of its page's origin with the agent home, the trust
// entry, the history and artifacts folders and the prepared agent home; and the user's global
// Codex configuration. Files already written stay when a later step fails.
#pragma once

#include "base/error.h"
#include "subsystems/tov/agent/app_state.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

// Prepares the workspace of the context's origin, logs "created session workspace" and enters
// the folder in agent_session_dirs() for the context's client page. Fails with the first failing
// step's message ("failed to create session root directory <folder>" and the like, or the
// error of the global configuration, the trust entry or the agent home), its cause below it.
// The workspace's folder is entered in `dirs` under the page's client uuid.
ErrorOr<AgentSessionWorkspace> prepare_session_workspace(const AgentPaths& paths, const AgentRequestContext& context,
                                                         AgentSessionDirs& dirs);

}  // namespace vantrel::tov
