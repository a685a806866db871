/*
 * Lists the secrets commands for the dispatcher, tying each name to its handler, the permitted
 * callers and one shared permission.
 */
#include "sdk/secrets/commands.h"

#include "sdk/callers.h"
#include "sdk/secrets/handlers.h"

namespace vantrel::sdk::secrets {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr Permission read_write{"secrets:readWrite"};

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::protect>("application_secrets_protect", callers, read_write),
    command<&handlers::reveal>("application_secrets_reveal", callers, read_write),
    command<&handlers::reveal_system>("application_secrets_reveal_system", callers, read_write),
    command<&handlers::remove>("application_secrets_remove", callers, read_write),
};

}  // namespace

// The rows have static storage, so the returned span stays valid for the whole run.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::secrets
