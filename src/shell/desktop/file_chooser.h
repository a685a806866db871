// Native open and save panels (GtkFileChooserNative), answered through a callback. Main loop only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace vantrel::shell::desktop {

enum class FileChooserMode { open_file, open_files, open_folder, save_file };

struct FileFilter {
    std::string name;                   // "Images"
    std::vector<std::string> patterns;  // "*.png", "*.jpg"; an extension alone ("png") means "*.png"
};

struct FileChooserRequest {
    FileChooserMode mode = FileChooserMode::open_file;
    std::string title;
    std::vector<FileFilter> filters;
    // A folder to start in, or for save_file a file path (its folder and its name are proposed).
    std::filesystem::path default_path;
};

// Called once on the main loop: the chosen paths, empty when cancelled.
using OnFilesChosen = std::function<void(std::vector<std::filesystem::path> chosen)>;

// The chooser keeps itself alive until it has answered; it is returned for tests, unowned.
GtkFileChooserNative* show_file_chooser(GtkWindow* parent, const FileChooserRequest& request,
                                        OnFilesChosen on_chosen);

}  // namespace vantrel::shell::desktop
