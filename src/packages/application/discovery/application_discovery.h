// What one discovery finds: the accepted manifests, the problems met on the way, and the
// registry table built from the accepted ones.
#pragma once

#include <string>
#include <vector>

#include "base/json/value.h"
#include "packages/manifest/application_manifest.h"
#include "packages/registry/registered_application.h"

namespace vantrel::packages {

struct PackageDiagnostic {
    std::string folder;   // the package folder's name, or a root's full path
    std::string message;
    friend bool operator==(const PackageDiagnostic&, const PackageDiagnostic&) = default;
};

struct ApplicationDiscovery {
    std::vector<ApplicationManifest> applications;  // by "order", then root, then folder name
    std::vector<PackageDiagnostic> diagnostics;     // in the order they arose
};

struct DiscoveryScan {
    ApplicationDiscovery discovery;
    RegistryTable table;
};

// {"applications": [<written form of each manifest>], "diagnostics": [{"folder", "message"}]}
json::OrderedValue discovery_json(const ApplicationDiscovery& discovery);

}  // namespace vantrel::packages
