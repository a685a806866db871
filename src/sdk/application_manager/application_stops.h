// What a removal stops of an application before its folder goes, in this order: its windows,
// its terminal sessions, its supervised processes and its tray items. Every stop is bounded, so
// an application that hangs can still be removed. The first failure ends the stops with its
// text; what was stopped before stays stopped.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "shell/dispatch/command_call.h"

namespace vantrel::sdk::application_manager {

// The services come from the call; a service that is not managed has nothing to stop. `name`
// is the application's display name, for the tray.
boost::asio::awaitable<ErrorOr<void>> stop_application_parts(const dispatch::CommandCall& call,
                                                             std::string application_id, std::string name);

}  // namespace vantrel::sdk::application_manager
