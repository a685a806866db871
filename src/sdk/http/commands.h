// The SDK's HTTP commands: requests and reachability probes.
#pragma once

#include <span>

#include "lib/dispatch/command_row.h"

namespace vantrel::sdk::http {

std::span<const dispatch::CommandRow> commands();

}  // namespace vantrel::sdk::http
