/*
 * Gathers what a discovery run needs, namely the registry, the roots, the optional asset scope and
 * the home directory, and hands the scan function to the run, whose reply becomes the command's
 * answer. A missing registry or unresolved roots end the command before any scan.
 */
#include "base/paths/xdg.h"
#include "packages/paths/application_roots.h"
#include "packages/application/discovery/discover.h"
#include "packages/application/discovery/scan.h"
#include "sdk/application_manager/handlers.h"

namespace vantrel::sdk::application_manager::handlers {

boost::asio::awaitable<dispatch::Reply> discover(dispatch::CommandCall call) {
    auto registry = CO_TRY(call.service<packages::ApplicationPackageRegistry>("ApplicationPackageRegistry"));
    auto roots = CO_TRY(packages::application_roots());
    const auto scope = call.find_service<packages::LocalAssetScope>();
    // The targets hold raw pointers, so the registry and scope locals must stay in this
    // coroutine's frame until the awaited run ends.
    packages::DiscoveryTargets targets{registry.get(), scope.get(), paths::home_dir()};
    packages::ScanRoots scan = packages::scan_application_packages;
    auto reply_or = co_await packages::run_discovery(std::move(roots), std::move(targets), std::move(scan));
    auto reply = CO_TRY(std::move(reply_or));
    co_return std::move(reply);
}

}  // namespace vantrel::sdk::application_manager::handlers
