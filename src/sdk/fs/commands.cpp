/*
 * Binds the file-system command names to their handlers in one constant table, which the program
 * reads through commands(). A row carries the callers and the permission as well, so a handler
 * does not check them itself.
 */
#include "sdk/fs/commands.h"

#include "sdk/callers.h"
#include "sdk/fs/handlers.h"

namespace vantrel::sdk::fs {

namespace {

using dispatch::command;
using dispatch::Permission;

// Shared by every row, including those that merely look or take no path.
constexpr Permission read_write{"fs:readWrite"};

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::data_local_path>("application_fs_data_local_path", callers, read_write),
    command<&handlers::read_text>("application_fs_read_text", callers, read_write),
    command<&handlers::write_text>("application_fs_write_text", callers, read_write),
    command<&handlers::exists>("application_fs_exists", callers, read_write),
    command<&handlers::read_dir>("application_fs_read_dir", callers, read_write),
    command<&handlers::mkdir>("application_fs_mkdir", callers, read_write),
    command<&handlers::rename>("application_fs_rename", callers, read_write),
    command<&handlers::remove_dir>("application_fs_remove_dir", callers, read_write),
    command<&handlers::open>("application_fs_open", callers, read_write),
    command<&handlers::code_available>("application_fs_code_available", callers, read_write),
    command<&handlers::open_in_code>("application_fs_open_in_code", callers, read_write),
};

}  // namespace

// The span stays valid for the program's whole run, because the table has static storage.
std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::fs
