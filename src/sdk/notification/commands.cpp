/*
 * Ties the command name to its handler and to the permission its row carries.
 */
#include "sdk/notification/commands.h"

#include "sdk/callers.h"
#include "sdk/notification/handlers.h"

namespace vantrel::sdk::notification {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::show_notification>("application_notification_show", callers, Permission{"notification:show"}),
};

}  // namespace

// The span views an array of static storage, so it stays valid after the return.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::notification
