#include "sdk/process/commands.h"

#include "sdk/callers.h"
#include "sdk/process/handlers.h"
#include "sdk/process/process_texts.h"

namespace vantrel::sdk::process {

namespace {

using dispatch::command;
using dispatch::Permission;

// Writes and stops need no permission: only the owner of the process passes.
constexpr dispatch::CommandRow rows[] = {
    command<&handlers::run>("application_process_run", callers, Permission{texts::run_permission}),
    command<&handlers::write>("application_process_write", callers),
    command<&handlers::stop>("application_process_stop", callers),
};

}  // namespace

std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::process
