// The SDK's HTTP commands: requests and reachability probes.
#pragma once

#include <span>

#include "shell/dispatch/command_row.h"

namespace vantrel::sdk::http {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::http
