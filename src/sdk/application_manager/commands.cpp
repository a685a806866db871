#include "sdk/application_manager/commands.h"

#include "sdk/application_manager/handlers.h"
#include "sdk/callers.h"

namespace vantrel::sdk::application_manager {

namespace {

using dispatch::command;

constexpr dispatch::CommandRow rows[] = {
    // Not an SDK command: the program's own pages may call it, like every other name outside
    // the SDK's.
    command<&handlers::discover>("discover_applications", own_pages),
    command<&handlers::refresh>("application_manager_refresh", callers),
    command<&handlers::list>("application_manager_list", manager_callers),
    command<&handlers::remove>("application_manager_remove", manager_callers),
    command<&handlers::stopped>("application_manager_stopped", manager_window_callers),
};

}  // namespace

std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::application_manager
