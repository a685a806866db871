// A stored value's file: read back as JSON, replaced whole.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::sdk::storage {

// The value's text in the file: spread over lines, each level indented by two spaces, ": "
// after a member's name, members sorted by name at every level, no line feed at the end.
std::string stored_text(const json::Value& value);

// The file's JSON value; null when the path is not a regular file (missing, a folder, links
// followed). Fails with "could not read application storage: <error>" or "invalid application
// storage JSON: <reader's text>".
ErrorOr<json::Value> read_stored_value(const std::filesystem::path& file);

// Replaces the file by the value's stored text through a temporary file in the same folder,
// flushed to disk and renamed over it, so that the file always holds the old or the new text
// whole. Fails with "could not write application storage: <error>" (the temporary file) or
// "could not install application storage: <error>" (the rename), the file left as it was.
ErrorOr<void> write_stored_value(const std::filesystem::path& file, const json::Value& value);

}  // namespace vantrel::sdk::storage
