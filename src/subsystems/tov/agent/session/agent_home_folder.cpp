/*
 * Names the agent home within a session folder and creates it, accepting a folder that is already
 * there.
 */
#include "subsystems/tov/agent/session/agent_home_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>


namespace vantrel::tov {

namespace stdfs = std::filesystem;

stdfs::path agent_home_folder(const stdfs::path& session_folder) { return session_folder / ".codex"; }

ErrorOr<void> create_agent_home(const stdfs::path& session_folder) {
    const stdfs::path home = agent_home_folder(session_folder);
    std::error_code failed;
    stdfs::create_directories(session_folder, failed);
    if (failed) return make_error(Error::from_errno(failed.value()));
    // The mode is given at creation, so the folder never exists with wider permissions.
    if (::mkdir(home.c_str(), 0700) == 0) return {};
    // Saved first because the stat call below may overwrite errno.
    const int err = errno;
    struct stat info {};
    if (err == EEXIST && ::stat(home.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
    return make_error(Error::from_errno(err));
}

}  // namespace vantrel::tov
