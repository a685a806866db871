#include "packages/application/protocol/application_asset.h"

#include <algorithm>
#include <system_error>

#include "net/media_types.h"
#include "packages/application/protocol/protocol_texts.h"

namespace vantrel::packages {

namespace {

// The path's components, or nothing when one of them is not a plain name. Repeated and
// trailing separators count as one, and a "." after the first component is dropped.
std::optional<std::filesystem::path> plain_relative_path(std::string_view path) {
    // A NUL would cut the path short where the system reads it ("page.html%00.js" is no
    // "page.html"): refused like a backslash, as the asset protocol refuses it.
    if (path.empty() || path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos || path.front() == '/')
        return std::nullopt;
    std::filesystem::path joined;
    bool first = true;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view component = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (component.empty()) continue;
        if (component == "..") return std::nullopt;
        if (component == ".") {
            if (first) return std::nullopt;
            continue;
        }
        joined /= std::string(component);
        first = false;
    }
    return joined;
}

bool lies_inside(const std::filesystem::path& file, const std::filesystem::path& folder) {
    const auto [folder_end, file_at] = std::ranges::mismatch(folder, file);
    return folder_end == folder.end() && file_at != file.end();
}

}  // namespace

ErrorOr<ResolvedAsset> resolve_application_asset(const ApplicationPackageRegistry& registry,
                                                 std::string_view application_id, std::string_view path) {
    if (application_id.empty()) return make_error(std::string(texts::invalid_application_asset_path));
    const auto relative = plain_relative_path(path);
    if (!relative) return make_error(std::string(texts::invalid_application_asset_path));
    const std::filesystem::path package = TRY(registry.package_directory(application_id));

    std::error_code failed;
    const auto file = std::filesystem::canonical(package / *relative, failed);
    if (failed) return make_error(std::string(texts::application_asset_missing));
    const auto folder = std::filesystem::canonical(package, failed);
    if (failed || !lies_inside(file, folder) || !std::filesystem::is_regular_file(file, failed)) {
        return make_error(std::string(texts::application_asset_escapes));
    }
    return ResolvedAsset{file, std::string(net::media_type_for_file_name(file.filename().string()))};
}

}  // namespace vantrel::packages
