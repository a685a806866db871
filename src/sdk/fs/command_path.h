// The path a file command works on.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "shell/dispatch/command_call.h"
#include "sdk/fs/handlers.h"

namespace vantrel::sdk::fs {

// The request's path expanded for the calling application (see path_expansion.h).
ErrorOr<std::string> command_path(const dispatch::CommandCall& call, const handlers::FileCommand& args);

// Any path text of a request expanded for that application.
ErrorOr<std::string> command_path(const dispatch::CommandCall& call, std::string_view application_id,
                                  std::string_view text);

}  // namespace vantrel::sdk::fs
