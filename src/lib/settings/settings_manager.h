// The managed service behind settings_get and settings_save: the path of "settings.json"
// and nothing else, so every reader sees the file as it is now.
#pragma once

#include <filesystem>
#include <utility>

namespace vantrel::settings {

class SettingsManager {
public:
    explicit SettingsManager(std::filesystem::path settings_file) : path_(std::move(settings_file)) {}
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vantrel::settings
