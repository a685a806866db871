// The settings file "settings.json": {"version": 1, "settings": {...}}, written indented with
// two spaces and one final line feed. Nothing is cached: every reader goes back to the file.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"
#include "lib/settings/settings_records.h"

namespace vantrel::settings {

// The exact bytes of the file for these settings.
std::string format_settings_document(const VantrelSettings& settings);

// The settings in the file; the defaults when nothing is at the path or the file is blank.
// Fails with "could not read {path}: {error}", "could not parse {path}: {error}" or
// "unsupported settings version {version} in {path}".
ErrorOr<VantrelSettings> read_settings_document(const std::filesystem::path& path);

// Replaces the file atomically (temporary file in the same folder, fsync, rename), creating
// its folder first. Fails with "settings path has no parent directory", "could not create
// {parent}: {error}" or "could not write {path}: {error}".
ErrorOr<void> write_settings_document(const std::filesystem::path& path, const VantrelSettings& settings);

}  // namespace vantrel::settings
