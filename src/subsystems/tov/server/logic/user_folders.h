// The user's main folders (pictures, documents, downloads, desktop) by the XDG user-dirs rule.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace vantrel::tov {

// The folders in the order the file-tree root lists them: pictures, documents, downloads,
// desktop. Each is the XDG_<NAME>_DIR entry of `user_dirs` (the text of user-dirs.dirs),
// else, when the entry is missing, invalid or names the home folder itself, the folder
// "Pictures", "Documents", "Downloads" or "Desktop" of `home`. Nothing is checked on disk.
std::vector<std::filesystem::path> main_user_folders(const std::filesystem::path& home,
                                                     std::string_view user_dirs);

// The same for this user: the home folder, and $XDG_CONFIG_HOME/user-dirs.dirs when it exists.
std::vector<std::filesystem::path> main_user_folders();

}  // namespace vantrel::tov
