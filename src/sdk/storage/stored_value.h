// A stored value's file: read back as JSON, replaced whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/node.h"
#include "base/json/value.h"
#include "sdk/storage/stored_text.h"

namespace vantrel::sdk::storage {

// The file's JSON value; null when the path is not a regular file (missing, a folder, links
// followed). Fails with "could not read application storage: <error>" or "invalid application
// storage JSON: <reader's text>".
ErrorOr<json::Value> read_stored_value(const std::filesystem::path& file);

// The temporary file of a write of `file` ("<key>.json"): "<key>.<uuid>.tmp" in the same folder,
// the UUID a fresh version 4 in its hyphenated lower-case form.
std::filesystem::path temporary_file_of(const std::filesystem::path& file);

// Replaces the file by `text` through a fresh temporary file in the same folder (made 0666
// less the umask), flushed to disk and renamed over it, so that the file always holds the old
// or the new text whole. Fails with "could not write application storage: <error>" (the
// temporary file) or "could not install application storage: <error>" (the rename), the file
// left as it was; a temporary file that was made stays.
ErrorOr<void> write_stored_text(const std::filesystem::path& file, std::string_view text);

// write_stored_text of the value's stored text, written from the call's parsed value, or from
// its checked text when the call's reader left it unread.
ErrorOr<void> write_stored_value(const std::filesystem::path& file, const json::Node& value);
// The same from a generic value.
ErrorOr<void> write_stored_value(const std::filesystem::path& file, const json::Value& value);

}  // namespace vantrel::sdk::storage
