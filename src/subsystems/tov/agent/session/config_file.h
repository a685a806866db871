// The agent configuration of a session: the TOML file <session>/.codex/config.toml read into a
// JSON value and written back whole. Nothing is cached: every call reads or writes the file.
// Errors are texts fit to show as they are; paths in them are in display form.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::tov {

// <session>/.codex/config.toml
std::filesystem::path session_config_file(const std::filesystem::path& session_folder);

// Cleans the file up (expand_inline_env_tables), then reads and parses it. Fails with
// "failed to read session config <file>: <cause>" or
// "failed to parse session config <file> as TOML: <parser's message>".
ErrorOr<json::Value> read_session_config(const std::filesystem::path& session_folder);

// The stored configuration, or an empty object when the file does not exist.
ErrorOr<json::Value> load_session_config_or_empty(const std::filesystem::path& session_folder);

// Renders the value as TOML and replaces the file with it (through a temporary file and a
// rename), creating <session>/.codex first. Fails with
// "failed to serialize session config to TOML: <writer's message>",
// "failed to create session config directory <folder>: <cause>" or
// "failed to write session config <file>: <cause>"; the file is then as it was.
ErrorOr<void> store_session_config(const std::filesystem::path& session_folder, const json::Value& config);

// Stores `patch` (an object) as the whole configuration when `replace` is set, without reading
// the file; otherwise lays it over the stored configuration (merge_config_overwrite). Gives the
// configuration stored.
ErrorOr<json::Value> update_session_config(const std::filesystem::path& session_folder, const json::Value& patch,
                                           bool replace);

// Each member of `patch` replaces the stored member of its name, or is added; stored members
// the patch does not name stay. Gives the configuration stored. A patch that is not an object
// fails with "bridge/config/update with mode=replace_keys requires an object payload".
ErrorOr<json::Value> apply_session_config_keys(const std::filesystem::path& session_folder, const json::Value& patch);

}  // namespace vantrel::tov
