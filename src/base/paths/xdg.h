// The user's folders by the XDG base-directory rules.
#pragma once

#include <filesystem>
#include <optional>

namespace vantrel::paths {

// HOME when set and not empty, else the account record of the real user; none when neither
// names a folder.
std::optional<std::filesystem::path> find_home_dir();
// find_home_dir(), or "/" when there is none.
std::filesystem::path home_dir();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path data_home();
// The same, except that without any home folder it is the temporary folder ($TMPDIR when it is
// an absolute path, else /tmp): where the programs keep their data when the account has no home.
std::filesystem::path data_home_or_temp();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path config_home();
// $XDG_RUNTIME_DIR when it is an absolute path, else /tmp/<name>-<uid>.
std::filesystem::path runtime_dir(std::string_view fallback_name);
// The running executable's path as the OS reports it (/proc/self/exe, links not resolved).
std::filesystem::path current_executable();

}  // namespace vantrel::paths
