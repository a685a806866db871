// The folders whose files the asset protocol serves: each allowed folder with everything
// below it, compared after symbolic links are resolved. It starts empty and only grows; the
// root folder and the home folder itself are never taken. Safe to use from any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "base/error.h"

namespace vantrel::shell {

class AssetProtocolScope {
public:
    // `home` is the user's home folder (paths::home_dir() in the program).
    explicit AssetProtocolScope(std::filesystem::path home);

    // Allows the folder, made canonical, and everything below it. Fails when the folder cannot
    // be resolved, and for "/" and the home folder (a folder below home is fine).
    ErrorOr<void> allow_directory(const std::filesystem::path& folder);

    // The canonical path of a regular file that lies below an allowed folder; nothing for a
    // missing file, a folder, or a file that a symbolic link places outside the scope.
    [[nodiscard]] std::optional<std::filesystem::path> allowed_file(const std::filesystem::path& path) const;

private:
    std::filesystem::path home_;
    mutable std::shared_mutex mutex_;
    std::vector<std::filesystem::path> folders_;
};

}  // namespace vantrel::shell
