// The user's folders by the XDG base-directory rules.
#pragma once

#include <filesystem>

namespace vantrel::paths {

// HOME when set and not empty, else the account record of the real user.
std::filesystem::path home_dir();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path data_home();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path config_home();
// $XDG_RUNTIME_DIR when it is an absolute path, else /tmp/<name>-<uid>.
std::filesystem::path runtime_dir(std::string_view fallback_name);
// The running executable's path as the OS reports it (/proc/self/exe, links not resolved).
std::filesystem::path current_executable();

}  // namespace vantrel::paths
