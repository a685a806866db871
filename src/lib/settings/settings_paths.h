// Where the settings live: "settings.json" in the folder "Vantrel" of the user's data folder
// ($XDG_DATA_HOME), and the files of the two legacy editions beside it.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace vantrel::settings {

inline constexpr std::string_view kSettingsFolder = "Vantrel";
inline constexpr std::array<std::string_view, 2> kLegacySettingsFolders = {"Vantrel Environment Manager",
                                                                           "Mirandel Environment Manager"};
inline constexpr std::string_view kSettingsFileName = "settings.json";

struct SettingsPaths {
    std::filesystem::path current;
    std::array<std::filesystem::path, 2> legacy;  // in the order they are taken over
};

SettingsPaths settings_paths_in(const std::filesystem::path& data_folder);
// Under the user's data folder; fails with "could not resolve the local application data
// directory" when there is none.
ErrorOr<SettingsPaths> settings_paths();

}  // namespace vantrel::settings
