// The scan of the application roots: every package folder's manifest loaded and checked, the
// accepted applications listed by "order" and entered in a new registry table. A broken root or
// package becomes a diagnostic; the scan itself never fails. It reads and creates folders, so it
// runs on the blocking pool.
#pragma once

#include <filesystem>
#include <vector>

#include "packages/application/discovery/application_discovery.h"

namespace vantrel::packages {

// Roots in order: the first root that holds an id keeps it. Roots that do not exist are created.
DiscoveryScan scan_application_packages(const std::vector<std::filesystem::path>& roots);

}  // namespace vantrel::packages
