// The folders whose files the asset protocol serves: each allowed folder with everything
// below it, compared after symbolic links are resolved. A folder is allowed to every page, or
// only to the pages of one owner (an application). It starts empty and only grows; the root
// folder and the home folder itself are never taken. Safe to use from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace vantrel::shell {

class AssetProtocolScope {
public:
    // `home` is the user's home folder (paths::home_dir() in the program).
    explicit AssetProtocolScope(std::filesystem::path home);

    // Allows the folder, made canonical, and everything below it, to the pages of `owner`
    // (empty: to every page). Fails when the folder cannot be resolved, and for "/" and the
    // home folder (a folder below home is fine).
    ErrorOr<void> allow_directory(const std::filesystem::path& folder, std::string owner = {});

    // The canonical path of a regular file that lies below a folder allowed to every page or
    // to `requester`; nothing for a missing file, a folder, or a file that a symbolic link
    // places outside the scope.
    [[nodiscard]] std::optional<std::filesystem::path> allowed_file(const std::filesystem::path& path,
                                                                    std::string_view requester = {}) const;

private:
    std::filesystem::path home_;
    mutable std::shared_mutex mutex_;
    std::vector<std::pair<std::filesystem::path, std::string>> folders_;  // folder, owner
};

}  // namespace vantrel::shell
