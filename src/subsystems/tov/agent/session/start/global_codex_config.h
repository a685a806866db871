// The user's own Codex home (CODEX_HOME, else ~/.codex): every session makes sure that it has a
// "config.toml", seeded from the default template when it has none. Nothing else is written
// there, and an existing file is never touched.
#pragma once

#include <filesystem>
#include <optional>

#include "base/error.h"

namespace vantrel::tov {

// CODEX_HOME when it is set, else HOME joined with ".codex"; none when neither is set.
std::optional<std::filesystem::path> global_codex_home();

// Creates the global Codex home with its parents and writes its "config.toml" from
// `default_template` when the file's metadata cannot be read. Fails with "failed to resolve HOME
// for Codex config", "failed to create Codex home directory <folder>", "failed to read default
// Codex config template <template>" or "failed to write Codex config <file>", the system's error
// as the cause.
ErrorOr<void> ensure_global_codex_config(const std::filesystem::path& default_template);

}  // namespace vantrel::tov
