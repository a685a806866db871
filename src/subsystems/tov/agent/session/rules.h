// The agent's command rules, <session>/.codex/rules/default.rules, rendered from the rules
// template. The agent appends its "always allow" amendments to this file, so a stored file is
// kept while it still begins with the rendered template.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vantrel::tov {

// Whether a stored rules file may stay as it is: it is the rendered text, or the rendered text
// followed by further lines. Line ends are compared with every "\r\n" read as "\n".
bool stored_rules_current(std::string_view stored, std::string_view rendered);

// Does nothing without the template. Otherwise renders it ("{path}" becomes the path text of
// `mcp_dir`) and writes the session's rules file when it is missing or not current.
ErrorOr<void> write_session_rules(const std::filesystem::path& rules_template, const std::filesystem::path& mcp_dir,
                                  const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
