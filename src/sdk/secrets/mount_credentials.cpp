#include "sdk/secrets/mount_credentials.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "base/json/reader.h"
#include "packages/paths/application_roots.h"
#include "sdk/secrets/secrets_texts.h"

namespace vantrel::sdk::secrets {

ErrorOr<bool> is_system_mount_application(const packages::ApplicationPackageRegistry& registry,
                                          std::string_view application_id) {
    if (application_id != mount_application_id) return false;
    const auto entry = TRY(registry.find(application_id));
    if (!entry) return false;
    // Discovery keeps each package folder canonical, directly below the canonical root it was
    // found in; the system root is compared in the same form.
    std::error_code ec;
    const auto system_root = std::filesystem::weakly_canonical(packages::kSystemApplicationsRoot, ec);
    if (ec) return false;
    return entry->package_directory.parent_path() == system_root;
}

ErrorOr<std::string> bundle_entry(std::string_view bundle, std::string_view key) {
    auto members = json::read<std::map<std::string, std::string>>(bundle);
    if (!members) return make_error(texts::bundle_invalid(members.error().message));
    const auto found = members->find(std::string(key));
    if (found == members->end()) return make_error(std::string(texts::missing_from_bundle));
    return std::move(found->second);
}

}  // namespace vantrel::sdk::secrets
