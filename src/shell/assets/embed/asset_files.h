// The files of a front-end build output, each with the key by which pages ask for it: its path
// from the output's root with a leading "/" ("/assets/index-XXXXXXXX.js").
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"

namespace vantrel::shell::embed {

struct AssetFile {
    std::string key;
    std::filesystem::path path;
};

// Every regular file below `root`, sorted by key (byte order, as AssetTable searches).
ErrorOr<std::vector<AssetFile>> list_asset_files(const std::filesystem::path& root);

ErrorOr<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace vantrel::shell::embed
