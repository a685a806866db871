/*
 * Binds the tray command's name to its handler, its callers and the permission it needs, in a
 * constant table.
 */
#include "sdk/tray/commands.h"

#include "sdk/callers.h"
#include "sdk/tray/handlers.h"

namespace vantrel::sdk::tray {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr Permission contribute{"tray:contribute"};

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::set_items>("application_tray_set_items", callers, contribute),
};

}  // namespace

// The view stays valid, as the table has static storage.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::tray
