// The file-tree node of one path, from the file system's metadata.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "subsystems/tov/server/models/file_node.h"

namespace vantrel::tov {

// The node of `path`, its metadata read through symbolic links: a directory is a "folder"
// (not a leaf, no extension, size 0); everything else is a "file" leaf with the extension
// of its name and, for a regular file, its length. The time is the last modification in
// whole milliseconds since 1970 (0 for earlier times). Fails with the OS error when the
// metadata cannot be read (a missing path, a dangling link).
ErrorOr<FileNode> build_file_node(const std::filesystem::path& path);

// The last component of `path` as text ("" for "/" and for a path ending in "..").
std::string path_name(const std::filesystem::path& path);

// The text after the last "." of a name; empty without a ".", when the only "." leads the
// name (".profile"), and for "..".
std::string file_extension(std::string_view name);

}  // namespace vantrel::tov
