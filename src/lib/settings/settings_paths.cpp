/*
 * Joins the data folder with the fixed folder and file names; settings_paths finds and checks that
 * folder, then leaves the joining to settings_paths_in, which touches no disk.
 */
#include "lib/settings/settings_paths.h"

#include "base/paths/xdg.h"
#include "lib/settings/settings_messages.h"

namespace vantrel::settings {

SettingsPaths settings_paths_in(const std::filesystem::path& data_folder) {
    SettingsPaths paths;
    paths.current = data_folder / kSettingsFolder / kSettingsFileName;
    // Keeps the order of kLegacySettingsFolders, which is the order of taking over.
    for (std::size_t i = 0; i < kLegacySettingsFolders.size(); ++i)
        paths.legacy[i] = data_folder / kLegacySettingsFolders[i] / kSettingsFileName;
    return paths;
}

ErrorOr<SettingsPaths> settings_paths() {
    const auto data_folder = paths::data_home();
    // A relative folder would make the paths depend on the working directory, so it is refused
    // like an empty one.
    if (data_folder.empty() || !data_folder.is_absolute()) return make_error(std::string(messages::no_data_directory));
    return settings_paths_in(data_folder);
}

}  // namespace vantrel::settings
