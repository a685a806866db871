// What the agent sessions of one server share: the external logins they wait for, and the
// session folder each client page's session works in. The server owns one for its life.
#pragma once

#include "subsystems/tov/agent/session/bootstrap/login/pending_logins.h"
#include "subsystems/tov/agent/session_record.h"

namespace vantrel::tov {

struct AgentRegistry {
    PendingExternalLogins logins;
    AgentSessionDirs session_dirs;
};

}  // namespace vantrel::tov
