// A local file as a window's entry: its folder is allowed in the asset protocol's scope to the
// pages of the application's own windows, and stays allowed until the program ends. A file
// outside the application's package also needs the application's "fs:readWrite".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"
#include "packages/application/local_asset_scope.h"

namespace vantrel::sdk::window {

struct LocalEntryAccess {
    std::string_view application_id;
    std::filesystem::path package_directory;  // canonical
    bool reads_local_files = false;           // the application holds "fs:readWrite"
};

// The asset protocol's URL of the file, once its parent folder is allowed. Fails when the
// path does not resolve, is no regular file or has no parent, when a file outside the package
// is not the application's to read, or when the scope refuses the folder.
ErrorOr<std::string> allow_local_window_entry(const std::filesystem::path& path, const LocalEntryAccess& access,
                                              packages::LocalAssetScope& scope);

}  // namespace vantrel::sdk::window
