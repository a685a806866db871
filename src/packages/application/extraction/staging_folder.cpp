#include "packages/application/extraction/staging_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vantrel::packages::extraction {

namespace stdfs = std::filesystem;

namespace {

constexpr std::string_view staging_infix = ".extracting-";
constexpr std::size_t unique_part = 6;  // what mkdtemp puts in place of "XXXXXX"

// "." + the destination's name + ".extracting-", the start of its staging folders' names.
std::string staging_prefix(const stdfs::path& destination) {
    return "." + destination.filename().string() + std::string(staging_infix);
}

// Whether `name` is the name of a staging folder (of any destination): ".", a name,
// ".extracting-", then exactly the letters and digits that mkdtemp chose.
bool is_staging_name(std::string_view name) {
    const std::size_t tail = staging_infix.size() + unique_part;
    if (name.size() < 2 + tail || name.front() != '.') return false;
    if (name.substr(name.size() - tail, staging_infix.size()) != staging_infix) return false;
    for (const char c : name.substr(name.size() - unique_part))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Removes the staging folders that killed runs left in `parent`, the folder of the
// destinations. A run holds a lock on its staging folder while it lives, so a folder whose lock
// can be taken has no owner any more; one whose lock is held belongs to a run still going and
// stays.
void remove_abandoned_staging(const stdfs::path& parent) {
    DIR* listing = ::opendir(parent.c_str());
    if (listing == nullptr) return;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(listing))
        if (is_staging_name(entry->d_name)) found.emplace_back(entry->d_name);
    ::closedir(listing);
    for (const auto& name : found) {
        const stdfs::path folder = parent / name;
        UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        std::error_code ignored;
        stdfs::remove_all(folder, ignored);
    }
}

}  // namespace

ErrorOr<StagingFolder> StagingFolder::beside(const stdfs::path& destination) {
    // The real folder, so that its parent and name are known even for "." or a path that ends
    // with a separator or passes through a link.
    std::error_code ec;
    stdfs::path target = stdfs::canonical(destination, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    // Runs beside each other make and clean staging folders one at a time, under a lock of the
    // folder that holds them, so that none takes another's new folder, not yet locked, for one
    // that was left behind. Without that lock (an unreadable folder) nothing is cleaned.
    UniqueFd parent(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent && ::flock(parent.get(), LOCK_EX) == 0) remove_abandoned_staging(target.parent_path());
    std::string pattern = (target.parent_path() / (staging_prefix(target) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return make_error(Error::from_errno(errno));
    stdfs::path staging(pattern);
    UniqueFd lock(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!lock || ::flock(lock.get(), LOCK_EX) != 0) {
        const int err = errno;
        ::rmdir(staging.c_str());
        return make_error(Error::from_errno(err));
    }
    stdfs::path package = staging / "package";
    if (::mkdir(package.c_str(), 0777) != 0) {
        const int err = errno;
        ::rmdir(staging.c_str());
        return make_error(Error::from_errno(err));
    }
    return StagingFolder(std::move(staging), std::move(package), std::move(target), std::move(lock));
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : staging_(std::move(other.staging_)), package_(std::move(other.package_)),
      destination_(std::move(other.destination_)), lock_(std::move(other.lock_)) {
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
