// The clean-up applied to the agent configuration file before every read: an environment table
// written inline over several lines becomes a section of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vantrel::tov {

// Inside a table section, the lines
//     env = {
//       A = 1,
//       B = 2
//     }
// become "[<table>.env]" followed by "A = 1" and "B = 2" (trailing commas and white space
// dropped, blank lines inside the block dropped; a block without entries leaves nothing).
// Lines are split at line feeds (a carriage return before one belongs to the line end) and
// joined again with line feeds, without one after the last line. Gives the new text, or nothing
// when no line is "env = {", a block is still open at the end, or the text comes out the same.
// An "env = {" before any table header, or one with more after the brace, is an ordinary line.
std::optional<std::string> expand_inline_env_tables(std::string_view text);

// Applies the clean-up to <session>/.codex/config.toml. Gives true when it rewrote the file,
// false when the file is missing or needs no change; errors name the file and carry the
// system's error as their cause.
ErrorOr<bool> normalize_session_config(const std::filesystem::path& session_folder);

}  // namespace vantrel::tov
