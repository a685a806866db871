#include "packages/application/extraction/staging_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace vantrel::packages::extraction {

namespace stdfs = std::filesystem;

ErrorOr<StagingFolder> StagingFolder::beside(const stdfs::path& destination) {
    // The real folder, so that its parent and name are known even for "." or a path that ends
    // with a separator or passes through a link.
    std::error_code ec;
    stdfs::path target = stdfs::canonical(destination, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".extracting-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return make_error(Error::from_errno(errno));
    stdfs::path staging(pattern);
    stdfs::path package = staging / "package";
    if (::mkdir(package.c_str(), 0777) != 0) {
        const int err = errno;
        ::rmdir(staging.c_str());
        return make_error(Error::from_errno(err));
    }
    return StagingFolder(std::move(staging), std::move(package), std::move(target));
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : staging_(std::move(other.staging_)), package_(std::move(other.package_)),
      destination_(std::move(other.destination_)) {
    other.staging_.clear();
}

StagingFolder::~StagingFolder() {
    if (staging_.empty()) return;
    std::error_code ignored;
    stdfs::remove_all(staging_, ignored);
}

ErrorOr<void> StagingFolder::move_into_place() {
    struct stat destination {};
    if (::stat(destination_.c_str(), &destination) != 0) return make_error(Error::from_errno(errno));
    if (::chmod(package_.c_str(), destination.st_mode & 07777) != 0) return make_error(Error::from_errno(errno));
    // Replaces the destination only while it is an empty folder.
    if (std::rename(package_.c_str(), destination_.c_str()) != 0) return make_error(Error::from_errno(errno));
    return {};
}

}  // namespace vantrel::packages::extraction
