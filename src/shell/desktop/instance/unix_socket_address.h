// The sockaddr_un of a path, refusing paths that do not fit it.
#pragma once

#include <sys/un.h>

#include <filesystem>

#include "base/error.h"

namespace vantrel::shell::desktop {

ErrorOr<sockaddr_un> unix_socket_address(const std::filesystem::path& path);

}  // namespace vantrel::shell::desktop
