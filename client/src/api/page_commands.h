// The four commands the client's own pages may call, each answering one text: the title, the
// release text, the server address (or, while that is empty, the fallback file's), and the
// login name of the account the program runs as.
#pragma once

#include <span>
#include <string>

#include "base/error.h"
#include "shell/dispatch/command_table.h"

namespace vantrel::client {

// The webviews whose pages may call them: the two windows' own. A page of another address in
// them never reaches the commands (the shell only answers the program's own pages).
inline constexpr std::string_view own_page_webviews[] = {"main", "splash"};

std::span<const dispatch::CommandRow> page_commands();

ErrorOr<dispatch::CommandTable> client_command_table();

// The login name of the effective user, or "unknown" when the account database has none that
// is non-empty UTF-8.
std::string login_name();

}  // namespace vantrel::client
