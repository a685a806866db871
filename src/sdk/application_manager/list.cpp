#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/text/utf8.h"
#include "packages/paths/application_roots.h"
#include "sdk/application_manager/application_folder.h"
#include "sdk/application_manager/handlers.h"
#include "sdk/application_manager/application_summary.h"
#include "sdk/application_manager/manager_texts.h"
#include "sdk/blocking_task.h"
#include "sdk/texts.h"

namespace vantrel::sdk::application_manager::handlers {

namespace {

namespace stdfs = std::filesystem;

// The packages in the user's applications folder that can be uninstalled: every entry of
// `applications` that passes the folder rule and has a manifest with an id, in the byte order of
// the names (stable). A folder whose metadata cannot be read lists nothing; a folder or entry
// that cannot be read fails with the system's text. Blocking.
ErrorOr<std::vector<InstalledApplicationSummary>> list_installed_applications(const stdfs::path& applications) {
    std::vector<InstalledApplicationSummary> installed;
    struct stat status {};
    if (::stat(applications.c_str(), &status) != 0) return installed;

    std::error_code error;
    stdfs::directory_iterator entries(applications, error);
    if (error) return make_error(Error::from_errno(error.value()));
    for (; entries != stdfs::directory_iterator(); entries.increment(error)) {
        if (error) return make_error(Error::from_errno(error.value()));
        // An invalid UTF-8 sequence becomes U+FFFD, so such a folder fails the folder rule.
        const std::string name = text::from_utf8_lossy(entries->path().filename().native());
        auto package = resolve_removable_application_folder(applications, name);
        if (!package) continue;
        auto summary = read_application_summary(*package, name);
        if (summary) installed.push_back(std::move(*summary));
    }
    if (error) return make_error(Error::from_errno(error.value()));
    std::ranges::stable_sort(installed, {}, &InstalledApplicationSummary::name);
    return installed;
}

}  // namespace

boost::asio::awaitable<dispatch::Reply> list(dispatch::CommandCall call) {
    if (call.window() != "main") co_return make_error(std::string(sdk::texts::management_only_in_shell));
    auto applications = CO_TRY(packages::user_applications_dir());
    auto listing = [applications = std::move(applications)] { return list_installed_applications(applications); };
    auto installed_or = co_await run_blocking_task<std::vector<InstalledApplicationSummary>>(texts::list_task_failed,
                                                                                         std::move(listing));
    auto installed = CO_TRY(std::move(installed_or));
    json::OrderedValue reply = json::OrderedValue::array();
    for (const auto& summary : installed) reply.push_back(summary_json(summary));
    co_return reply;
}

}  // namespace vantrel::sdk::application_manager::handlers
