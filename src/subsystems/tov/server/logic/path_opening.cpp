#include "subsystems/tov/server/logic/path_opening.h"

#include <sys/stat.h>

#include <system_error>

#include <fmt/format.h>

#include "base/json/value.h"
#include "runtime/spawn/opener.h"
#include "subsystems/tov/server/logic/request_path.h"

namespace vantrel::tov {

namespace {

namespace fs = std::filesystem;

bool names_regular_file(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string quoted(const std::string& text) { return json::write(json::Value(text)); }

}  // namespace

ErrorOr<void> open_with_opener(const fs::path& path) {
    fs::path target = path;
    if (!target.empty() && target.is_relative()) {
        std::error_code ec;
        target = fs::absolute(path, ec);
        if (ec) return make_error(Error::from_errno(ec.value()));
    }
    const auto status = TRY(process::run_opener_and_wait(target.native()));
    if (!status.success())
        return make_error(fmt::format("Launcher {} {} failed: {}", quoted(process::opener_program()),
                                      quoted(target.native()), status.describe()));
    return {};
}

ErrorOr<void> open_path(const IfsPost& request) {
    fs::path path = TRY(decode_request_path(request.path));
    if (names_regular_file(path)) {
        if (path.is_relative()) {
            std::error_code ec;
            path = fs::absolute(path, ec);
            if (ec) return make_error(Error::from_errno(ec.value()));
        }
        path = path.parent_path();
        if (path.empty()) return {};
    }
    return open_with_opener(path);
}

}  // namespace vantrel::tov
