#include "subsystems/tov/server/logic/path_removal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "subsystems/tov/server/logic/request_path.h"

namespace vantrel::tov {

ErrorOr<void> remove_path(const IfsRemove& request) {
    const auto decoded = decode_request_path(request.path);
    // A path that the system cannot look up is one that does not exist, also one it refuses.
    if (!decoded) return make_error(std::string(kPathDoesNotExist) + decode_request_text(request.path));
    const std::string& path = *decoded;
    struct stat followed {};
    if (::stat(path.c_str(), &followed) != 0) return make_error(std::string(kPathDoesNotExist) + path);

    // "link/" would name the folder behind a link; the link itself is what goes.
    std::string target = path;
    while (target.size() > 1 && target.back() == '/') target.pop_back();
    struct stat own {};
    const bool is_link = ::lstat(target.c_str(), &own) == 0 && S_ISLNK(own.st_mode);
    if (S_ISDIR(followed.st_mode) && !is_link) {
        std::error_code ec;
        std::filesystem::remove_all(target, ec);
        if (ec) return make_error(Error::from_errno(ec.value()));
        return {};
    }
    if (::unlink(target.c_str()) != 0) return make_error(Error::from_errno(errno));
    return {};
}

}  // namespace vantrel::tov
