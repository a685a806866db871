#include "sdk/fs/commands.h"

#include "sdk/callers.h"
#include "sdk/fs/handlers.h"

namespace vantrel::sdk::fs {

namespace {

using dispatch::command;
using dispatch::Permission;

constexpr dispatch::CommandRow rows[] = {
    command<&handlers::data_local_path>("application_fs_data_local_path", callers, Permission{"fs:readWrite"}),
};

}  // namespace

std::span<const dispatch::CommandRow> commands() { return rows; }

}  // namespace vantrel::sdk::fs
