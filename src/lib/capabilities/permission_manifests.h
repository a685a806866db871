// The shell's published permission definitions, one manifest per area: for every command of the
// area a permission that allows it ("allow-set-title" for "window|set_title") and one that
// denies it ("deny-set-title"), and the area's default set. The core's manifest holds only its
// default set, which is the default sets of its nine areas. A capability names permissions by
// reference ("core:default", "cli:default", "shell:allow-open") and is resolved against these
// manifests into the commands it grants.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace vantrel::capabilities {

struct PermissionDefinition {
    std::string identifier;              // "allow-set-title"
    std::vector<std::string> allow;      // command keys: "window|set_title"
    std::vector<std::string> deny;
};

struct PermissionManifest {
    std::string name;  // "core", "core:window", "cli", "shell"
    std::vector<PermissionDefinition> permissions;
    // Its default set: its own permissions by identifier, or other manifests' by reference.
    std::vector<std::string> default_set;
};

// Twelve manifests: the core, its nine areas (paths, events, windows, webviews, application,
// images, native resources, menus, tray), the command-line plugin ("cli") and the shell
// plugin ("shell"); 169 allowing and 169 denying permissions in all.
const std::vector<PermissionManifest>& shell_permission_manifests();

// The commands that permission references allow and deny, each reference resolved in turn and
// its commands appended in order (a command referenced twice is listed twice). Fails on a
// reference that names no manifest or no permission of it.
struct ResolvedPermissions {
    std::vector<std::string> allow;
    std::vector<std::string> deny;
};
ErrorOr<ResolvedPermissions> resolve_permissions(std::span<const std::string> references,
                                                 std::span<const PermissionManifest> manifests);

}  // namespace vantrel::capabilities
