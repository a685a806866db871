/*
 * Scans the applications folder one level deep and keeps the entries that pass the folder rule and
 * yield a summary. An entry that fails either check is skipped without an error, while a failure
 * of the scan itself discards what was gathered and is returned instead of a list.
 */
#include "sdk/application_manager/installed_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "base/text/utf8.h"
#include "sdk/application_manager/application_folder.h"

namespace vantrel::sdk::application_manager {

namespace stdfs = std::filesystem;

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
    // A failed increment leaves the iterator at the end, which ends the loop, so the error is
    // looked at once more here; otherwise a partial list would pass as complete.
    if (error) return make_error(Error::from_errno(error.value()));
    std::ranges::stable_sort(installed, {}, &InstalledApplicationSummary::name);
    return installed;
}

}  // namespace vantrel::sdk::application_manager
