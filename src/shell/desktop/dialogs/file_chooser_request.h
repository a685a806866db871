// What an open or save panel is asked to show, and how it answers. Plain data: no GTK here, so
// code off the main loop can describe a panel that the main loop then shows.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::shell::desktop {

enum class FileChooserMode { open_file, open_files, open_folder, open_folders, save_file };

struct FileFilter {
    std::string name;                   // "Images"
    std::vector<std::string> patterns;  // "*.png", "*.jpg"; an extension alone ("png") means "*.png"
    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

struct FileChooserRequest {
    FileChooserMode mode = FileChooserMode::open_file;
    std::string title;  // empty: the panel's own title
    std::vector<FileFilter> filters;
    // The folder shown first; empty, or not a folder: the panel's own choice.
    std::filesystem::path folder;
    // The name a save panel proposes; open panels do not use it.
    std::string file_name;
    friend bool operator==(const FileChooserRequest&, const FileChooserRequest&) = default;
};

// Called once on the main loop: the chosen paths (an item with no local path as its URL's
// text), empty when cancelled.
using OnFilesChosen = std::function<void(std::vector<std::filesystem::path> chosen)>;

}  // namespace vantrel::shell::desktop
