/*
 * Finds four of the user's main folders from the text of the XDG user-dirs file. The overload
 * without arguments reads that file and hands its text to the other one, which scans the whole
 * text once for each row of a fixed table. A line parser turns a matching line into a path or into
 * nothing, and nothing leads to a fallback name below the home folder. The result therefore has
 * one path per row, in row order.
 */
#include "subsystems/tov/server/logic/user_folders.h"

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "base/paths/xdg.h"
#include "base/text/utf8.h"

namespace vantrel::tov {

namespace {

namespace fs = std::filesystem;

struct MainFolder {
    std::string_view key;
    std::string_view fallback;
};

// The row order is the order of the returned folders, which callers rely on.
constexpr std::array<MainFolder, 4> kMainFolders{{
    {"XDG_PICTURES_DIR", "Pictures"},
    {"XDG_DOCUMENTS_DIR", "Documents"},
    {"XDG_DOWNLOAD_DIR", "Downloads"},
    {"XDG_DESKTOP_DIR", "Desktop"},
}};

// The value of `key` in a line such as XDG_PICTURES_DIR="$HOME/Pictures": "$HOME" followed
// by a relative part, or an absolute path; backslashes escape the next character.
std::optional<fs::path> entry(std::string_view line, std::string_view key, const fs::path& home) {
    line = text::trim_ascii(line);
    // This matches a prefix only; the '=' test below rejects longer keys, since
    // XDG_PICTURES_DIR2="..." leaves "2=...".
    if (!line.starts_with(key)) return std::nullopt;
    line = text::trim_ascii(line.substr(key.size()));
    if (!line.starts_with('=')) return std::nullopt;
    line = text::trim_ascii(line.substr(1));
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') return std::nullopt;
    line = line.substr(1, line.size() - 2);

    std::string value;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        value.push_back(line[i]);
    }
    if (value.starts_with("$HOME")) {
        std::string_view rest = std::string_view(value).substr(5);
        // "$HOMEX/a" leaves "X/a" and is refused. Leading slashes are dropped next, because
        // joining `home` with the absolute "/Pictures" would give "/Pictures" and lose the home
        // folder.
        if (!rest.empty() && rest.front() != '/') return std::nullopt;
        while (rest.starts_with('/')) rest.remove_prefix(1);
        if (rest.empty()) return std::nullopt;  // the home folder itself: the folder is turned off
        return home / rest;
    }
    if (value.starts_with('/')) {
        fs::path path(value);
        if (path.lexically_normal() == home.lexically_normal()) return std::nullopt;
        return path;
    }
    return std::nullopt;
}

}  // namespace

std::vector<fs::path> main_user_folders(const fs::path& home, std::string_view user_dirs) {
    std::vector<fs::path> folders;
    for (const MainFolder& folder : kMainFolders) {
        std::optional<fs::path> found;
        std::string_view rest = user_dirs;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            const std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            // The last usable line for a key wins; a later unusable one does not undo an earlier
            // path.
            if (auto path = entry(line, folder.key, home)) found = std::move(path);
        }
        folders.push_back(found ? *found : home / folder.fallback);
    }
    return folders;
}

std::vector<fs::path> main_user_folders() {
    std::string user_dirs;
    // If the file cannot be opened, the text stays empty and each folder gets its fallback.
    if (std::ifstream file(paths::config_home() / "user-dirs.dirs"); file) {
        std::ostringstream text;
        text << file.rdbuf();
        user_dirs = text.str();
    }
    return main_user_folders(paths::home_dir(), user_dirs);
}

}  // namespace vantrel::tov
