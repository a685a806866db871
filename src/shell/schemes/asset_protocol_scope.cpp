/*
 * Keeps a list of folder and owner pairs and decides whether a path may be served. Adding a folder
 * and asking for a file both resolve the path on disk first, so links and ".." are gone before
 * anything is compared. The list is shared between threads: additions take the mutex exclusively,
 * lookups share it.
 */
#include "shell/schemes/asset_protocol_scope.h"

#include <algorithm>
#include <mutex>
#include <system_error>

#include "shell/shell_texts.h"

namespace vantrel::shell {

namespace {

// A path that cannot be resolved, such as a missing home folder, is only tidied as text, so
// construction does not fail on it.
std::filesystem::path canonical_or_normal(const std::filesystem::path& path) {
    std::error_code failed;
    auto canonical = std::filesystem::canonical(path, failed);
    return failed ? path.lexically_normal() : canonical;
}

// Compares whole path components: "/a/b" holds "/a/b/x" but not "/a/bc/x", and a folder does not
// lie below itself.
bool lies_below(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto [folder_end, file_at] = std::ranges::mismatch(folder, file);
    return folder_end == folder.end() && file_at != file.end();
}

}  // namespace

AssetProtocolScope::AssetProtocolScope(std::filesystem::path home) : home_(canonical_or_normal(home)) {}

ErrorOr<void> AssetProtocolScope::allow_directory(const std::filesystem::path& folder, std::string owner) {
    std::error_code failed;
    auto canonical = std::filesystem::canonical(folder, failed);
    if (failed) return make_error(texts::asset_folder_unresolved(folder.string(), Error::from_errno(failed.value()).message));
    if (canonical == canonical.root_path()) return make_error(std::string(texts::asset_scope_refuses_root));
    if (canonical == home_) return make_error(texts::asset_scope_refuses_home(home_.string()));
    std::unique_lock lock(mutex_);
    std::pair entry{std::move(canonical), std::move(owner)};
    // An identical pair is stored once; the same folder under another owner is a separate entry.
    if (std::ranges::find(folders_, entry) == folders_.end()) folders_.push_back(std::move(entry));
    return {};
}

std::optional<std::filesystem::path> AssetProtocolScope::allowed_file(const std::filesystem::path& path,
                                                                     std::string_view requester) const {
    std::error_code failed;
    auto file = std::filesystem::canonical(path, failed);
    if (failed || !std::filesystem::is_regular_file(file, failed)) return std::nullopt;
    std::shared_lock lock(mutex_);
    const bool allowed = std::ranges::any_of(folders_, [&](const auto& entry) {
        const auto& [folder, owner] = entry;
        return (owner.empty() || owner == requester) && lies_below(file, folder);
    });
    if (!allowed) return std::nullopt;
    return file;
}

}  // namespace vantrel::shell
