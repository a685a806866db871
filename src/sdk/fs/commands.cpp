#include "sdk/fs/commands.h"

#include "sdk/callers.h"
#include "sdk/fs/handlers.h"

namespace vantrel::sdk::fs {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr Permission read_write{"fs:readWrite"};

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::data_local_path>("application_fs_data_local_path", callers, read_write),
    command<&handlers::read_text>("application_fs_read_text", callers, read_write),
    command<&handlers::write_text>("application_fs_write_text", callers, read_write),
    command<&handlers::exists>("application_fs_exists", callers, read_write),
    command<&handlers::read_dir>("application_fs_read_dir", callers, read_write),
};

}  // namespace

std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::fs
