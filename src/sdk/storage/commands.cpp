/*
 * Binds the storage read and write commands to their handlers, with the same callers and one
 * shared permission.
 */
#include "sdk/storage/commands.h"

#include "sdk/callers.h"
#include "sdk/storage/handlers.h"

namespace vantrel::sdk::storage {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr Permission read_write{"storage:readWrite"};

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::read>("application_storage_read", callers, read_write),
    command<&handlers::write>("application_storage_write", callers, read_write),
};

}  // namespace

// The table has static storage, so the returned span stays valid.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::storage
