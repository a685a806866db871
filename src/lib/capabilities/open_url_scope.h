// The URL opener's own check: it opens a URL only when an allow object of the scopes it
// received matches the URL and no deny object does. Each object's "url" is a glob over the
// whole URL text ("*" any run of characters).
#pragma once

#include <span>
#include <string_view>

#include "base/error.h"
#include "shell/dispatch/command_access.h"

namespace vantrel::capabilities {

// Fails with "Not allowed to open url {}".
ErrorOr<void> check_open_url(std::string_view url, std::span<const shell::CommandScope> scopes);

}  // namespace vantrel::capabilities
