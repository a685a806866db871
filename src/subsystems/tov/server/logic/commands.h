// Shell commands run for a client page.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/text/uuid.h"
#include "subsystems/tov/server/models/requests.h"

namespace vantrel::tov {

class RunningCommands;

// {"success", "message"}, written in that order.
struct ServerResponse {
    bool success = false;
    std::string message;
};
std::string write_server_response(const ServerResponse& response);

// Runs `cmd` of the Info through "sh -c" with VANTREL_COOKIE and VANTREL_CONN_ID set; with
// `wait` true, answers after the command ended (stdout on exit 0, else stderr), otherwise at once.
// A wait-mode command is listed in `running` while it runs.
boost::asio::awaitable<ServerResponse> run_shell_command(RunningCommands& running, Info info,
                                                         std::optional<Uuid> conn_id);

}  // namespace vantrel::tov
