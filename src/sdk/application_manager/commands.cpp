#include "sdk/application_manager/commands.h"

#include "sdk/application_manager/handlers.h"
#include "sdk/callers.h"

namespace vantrel::sdk::application_manager {

namespace {

using dispatch::command;

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::refresh>("application_manager_refresh", callers),
    command<&handlers::stopped>("application_manager_stopped", window_callers),
};

}  // namespace

std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::application_manager
