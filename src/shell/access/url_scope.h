// The opener's URL scopes: a URL may be opened when an allow entry {"url": pattern} of the
// admitted scopes matches it and no deny entry does. In a pattern, "*" stands for any run of
// characters and everything else for itself.
#pragma once

#include <string_view>
#include <vector>

#include "shell/dispatch/command_access.h"

namespace vantrel::shell {

bool url_admitted(std::string_view url, const std::vector<CommandScope>& scopes);

}  // namespace vantrel::shell
