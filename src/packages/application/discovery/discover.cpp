/*
 * Runs the file system work of a discovery as one blocking job, then resumes the coroutine to
 * apply what it found. The asset scope is widened first and the registry replaced last, so a
 * folder that cannot be allowed ends the run before the table is handed over.
 */
#include "packages/application/discovery/discover.h"

#include <set>

#include "packages/application/discovery/discovery_texts.h"
#include "packages/application/discovery/local_view_folders.h"
#include "runtime/blocking.h"

namespace vantrel::packages {

namespace {

struct ScannedDiscovery {
    DiscoveryScan scan;
    ErrorOr<LocalViewFolders> folders;
};

}  // namespace

boost::asio::awaitable<ErrorOr<json::OrderedValue>> run_discovery(std::vector<std::filesystem::path> roots,
                                                                  DiscoveryTargets targets, ScanRoots scan) {
    // The home folder is copied, not moved, since it is needed again after the job.
    std::function<ErrorOr<ScannedDiscovery>()> job = [roots = std::move(roots), scan = std::move(scan),
                                                      home = targets.home] {
        ScannedDiscovery out{scan(roots), {}};
        // This may take applications out of the scan, so the reply and the table must come from
        // out.scan afterwards.
        out.folders = local_view_folders(out.scan, home);
        return ErrorOr<ScannedDiscovery>(std::move(out));
    };
    auto joined = co_await rt::run_blocking(std::move(job));
    if (!joined) co_return make_error(texts::discovery_task_failed(joined.error().message));
    const auto folders = CO_TRY(std::move(joined->folders));
    CO_TRY(allow_local_view_folders(folders, targets.scope, targets.home));
    json::OrderedValue reply = discovery_json(joined->scan.discovery);
    CO_TRY(targets.registry->replace(std::move(joined->scan.table)));
    co_return reply;
}

}  // namespace vantrel::packages
