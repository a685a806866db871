// The "login" command of the host: {"event":"login","url":"vantrel://auth/<provider>?client_uuid=<uuid>&..."},
// the callback link of an external login that the host was opened with.
#pragma once

#include <string_view>

#include "subsystems/tov/agent/session/bootstrap/login/pending_logins.h"

namespace vantrel::tov {

// Completes the pending external login of the link's client with the link, given the command's
// whole line. A line without a callback link in "url", or for a client that waits for no login,
// is logged and ignored. The link itself never reaches the log: it may carry the login's secrets.
// Returns whether a waiting session took it.
bool deliver_login_callback(PendingExternalLogins& logins, std::string_view line);

}  // namespace vantrel::tov
