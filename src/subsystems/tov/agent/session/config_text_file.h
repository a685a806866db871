// The agent configuration file as text: how its path appears in messages, and reading it whole
// as UTF-8.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"

namespace vantrel::tov {

// The path as messages show it: its bytes as UTF-8, invalid sequences replaced by U+FFFD.
std::string path_display(const std::filesystem::path& path);

// The whole file as UTF-8 text. Fails with the system's text ("<strerror text> (os error N)"),
// or with "stream did not contain valid UTF-8" when the bytes are not UTF-8.
ErrorOr<std::string> read_utf8_file(const std::filesystem::path& path);

// Whether the path names something whose metadata can be read (a link is followed).
bool path_exists(const std::filesystem::path& path);

}  // namespace vantrel::tov
