/*
 * Offers the platform command through a static table, so the span handed out stays valid.
 */
#include "sdk/os/commands.h"

#include "sdk/callers.h"

namespace vantrel::sdk::os {

namespace {

using dispatch::command;

// "linux", whatever the arguments.
dispatch::Reply platform(const dispatch::CommandCall&) { return json::Value("linux"); }

// The row names no permission, only the callers.
constexpr dispatch::CommandRow rows[] = {
    command<&platform>("application_os_platform", callers),
};

}  // namespace

std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::os
