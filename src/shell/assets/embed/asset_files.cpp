/*
 * Walks a folder tree into a key-sorted list of its files and reads single files whole, adding the
 * path to any read error.
 */
#include "shell/assets/embed/asset_files.h"

#include <algorithm>
#include <system_error>

#include "base/fs/read_file.h"

namespace vantrel::shell::embed {

namespace fs = std::filesystem;

ErrorOr<std::vector<AssetFile>> list_asset_files(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        return make_error("not a folder: " + root.string());

    std::vector<AssetFile> files;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
    // A failed step sets ec and ends the walk, so the check after the loop turns a partial listing
    // into an error.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // With root "dist", "dist/assets/a.js" becomes "assets/a.js" and its key "/assets/a.js";
        // generic_string keeps the separators "/" on every platform.
        const fs::path relative = it->path().lexically_relative(root);
        files.push_back({"/" + relative.generic_string(), it->path()});
    }
    if (ec) return make_error("cannot list " + root.string() + ": " + ec.message());

    std::ranges::sort(files, {}, &AssetFile::key);
    return files;
}

ErrorOr<std::string> read_whole_file(const fs::path& path) {
    auto bytes = vantrel::fs::read_file(path);
    if (!bytes) return make_error(Error("cannot read " + path.string(), std::move(bytes).error()));
    return bytes;
}

}  // namespace vantrel::shell::embed
