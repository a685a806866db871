// One run of discovery after the roots are known: the scan and the resolution of local view
// folders as one job on the blocking pool, then the folders allowed in the asset protocol, then
// the registry replaced; the reply is the discovery's JSON. Any failure leaves the registry as
// it was.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "base/error.h"
#include "base/json/value.h"
#include "packages/application/discovery/application_discovery.h"
#include "packages/application/local_asset_scope.h"
#include "packages/registry/application_package_registry.h"

namespace vantrel::packages {

using ScanRoots = std::function<DiscoveryScan(const std::vector<std::filesystem::path>&)>;

struct DiscoveryTargets {
    ApplicationPackageRegistry* registry;
    LocalAssetScope* scope;       // null when the shell has none
    std::filesystem::path home;   // never allowed as a whole
};

// `scan` is scan_application_packages but for tests.
boost::asio::awaitable<ErrorOr<json::OrderedValue>> run_discovery(std::vector<std::filesystem::path> roots,
                                                                  DiscoveryTargets targets, ScanRoots scan);

}  // namespace vantrel::packages
