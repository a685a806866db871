#include "sdk/os/commands.h"

#include "sdk/callers.h"
#include "sdk/os/handlers.h"

namespace vantrel::sdk::os {

namespace {

using dispatch::command;

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::platform>("application_os_platform", callers),
};

}  // namespace

std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::os
