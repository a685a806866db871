/*
 * Removes one application in a fixed order: check the folder, stop the application if it is
 * registered from there, delete the folder, announce the outcome. The removal lock stays in the
 * coroutine from before the check to its end, so a second removal is refused rather than queued.
 * Folder checks and deletion run on the blocking pool. A failure up to and including the check
 * returns without an announcement, since nothing has been touched by then.
 */
#include <filesystem>
#include <utility>

#include "base/log/log.h"
#include "packages/paths/application_roots.h"
#include "shell/dispatch/page_events.h"
#include "packages/application/package_manager.h"
#include "packages/registry/application_package_registry.h"
#include "sdk/application_manager/application_folder.h"
#include "sdk/application_manager/application_stops.h"
#include "sdk/application_manager/application_summary.h"
#include "sdk/application_manager/handlers.h"
#include "sdk/application_manager/manager_texts.h"
#include "sdk/application_manager/stop_handshake.h"
#include "sdk/blocking_task.h"
#include "sdk/texts.h"

namespace vantrel::sdk::application_manager::handlers {

namespace asio = boost::asio;
namespace stdfs = std::filesystem;

namespace {

constexpr log::Category removal_log{"vantrel::application_manager"};

struct CheckedPackage {
    stdfs::path folder;  // canonical
    InstalledApplicationSummary summary;
};

// Whether the registry's entry for the id was discovered in this very folder.
bool registered_from(const packages::ApplicationPackageRegistry* registry, const std::string& id,
                              const stdfs::path& package) {
    // A missing registry, a missing entry and a directory that cannot be resolved all count as not
    // registered, and the removal then skips the stopping steps.
    if (!registry) return false;
    return registry->with_entry(id, [&](const packages::RegisteredApplication* entry) {
        if (!entry) return false;
        std::error_code error;
        // The checked folder is already canonical, so the entry's path must be resolved too; the
        // same folder reached through a symbolic link would otherwise compare unequal.
        const auto canonical = stdfs::canonical(entry->package_directory, error);
        return !error && canonical == package;
    });
}

}  // namespace

asio::awaitable<dispatch::Reply> remove(dispatch::CommandCall call, RemoveArgs args) {
    if (call.window() != "main") co_return make_error(std::string(sdk::texts::management_only_in_shell));
    auto manager = CO_TRY(call.service<packages::ApplicationPackageManager>("ApplicationPackageManager"));
    auto events = CO_TRY(call.service<dispatch::PageEvents>("PageEvents"));
    auto slot = manager->removal_lock.try_lock();
    if (!slot) co_return make_error(std::string(texts::another_removal));

    auto applications = CO_TRY(packages::user_applications_dir());
    auto check = [applications, folder = args.folder]() -> ErrorOr<CheckedPackage> {
        auto package = TRY(resolve_removable_application_folder(applications, folder));
        auto summary = TRY(read_application_summary(package, folder));
        return CheckedPackage{std::move(package), std::move(summary)};
    };
    auto checked_or = co_await run_blocking_task<CheckedPackage>(texts::folder_task_failed, std::move(check));
    auto checked = CO_TRY(std::move(checked_or));
    const std::string& id = checked.summary.id;
    const bool registered =
        registered_from(call.find_service<packages::ApplicationPackageRegistry>().get(), id, checked.folder);

    ErrorOr<void> result;
    // The id alone does not decide this: when the registry's entry for it came from another
    // folder, that application is left running and just this folder is deleted.
    if (registered) {
        // Nothing has been stopped or deleted when the main window did not stop the application.
        auto stopped = co_await request_application_stop(*manager, *events, id);
        // The pages hear that nothing was removed. Whether that event went out is ignored, so that
        // the caller gets the reason the stop failed.
        if (!stopped) {
            (void)events->emit_to_all("application-manager://changed", json::OrderedValue{{"applicationId", id}, {"removed", false}});
            co_return std::unexpected(std::move(stopped.error()));
        }
        result = co_await stop_application_parts(call, id, checked.summary.name);
    }
    // When stopping the parts failed, deletion is skipped but the announcement below still goes
    // out, because some parts may already have been stopped.
    if (result) {
        auto remove_folder = [applications, folder = args.folder,
                              package = checked.folder]() -> ErrorOr<bool> {
            TRY(delete_application_folder(applications, folder, package));
            return true;
        };
        auto removed = co_await run_blocking_task<bool>(texts::folder_task_failed, std::move(remove_folder));
        if (!removed) result = std::unexpected(std::move(removed.error()));
    }

    const bool removed = result.has_value();
    auto emitted = events->emit_to_all("application-manager://changed", json::OrderedValue{{"applicationId", id}, {"removed", removed}});
    if (!emitted) {
        // The package is gone either way: reporting a failure for it would mislead.
        if (removed)
            log::warn(removal_log, "removal not announced", {{"application", id}, {"error", emitted.error().message}});
        else
            co_return std::unexpected(std::move(emitted.error()));
    }
    // A failed stop of the parts or a failed deletion reaches the caller here, after the pages
    // have been told that removed is false.
    CO_TRY(std::move(result));
    co_return json::Value(nullptr);
}

}  // namespace vantrel::sdk::application_manager::handlers
