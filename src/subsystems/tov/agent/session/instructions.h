// The agent's instructions, <session>/AGENTS.md, copied from the instructions template.
#pragma once

#include <filesystem>

#include "base/error.h"

namespace vantrel::tov {

// Replaces <session>/AGENTS.md with the template's text on every run (edits made in the
// session folder do not survive); does nothing without the template.
ErrorOr<void> write_session_instructions(const std::filesystem::path& agents_template,
                                         const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
