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

// The name of the destination that the staging folder `name` was made for.
std::string_view destination_name(std::string_view name) {
    return name.substr(1, name.size() - 1 - staging_infix.size() - unique_part);
}

// The name of the record, in a staging folder, of the destination folder `made` that its run
// made: the name alone says it, so the record is whole as soon as it is there.
std::string made_record(const struct stat& made) {
    return "made-" + std::to_string(made.st_dev) + "-" + std::to_string(made.st_ino);
}

// Removes `destination` when it is the folder whose record the staging folder `staging` holds,
// and only while it is empty.
void remove_recorded_destination(int staging, const stdfs::path& destination) {
    struct stat own {};
    if (::lstat(destination.c_str(), &own) != 0 || !S_ISDIR(own.st_mode)) return;
    struct stat record {};
    if (::fstatat(staging, made_record(own).c_str(), &record, AT_SYMLINK_NOFOLLOW) != 0) return;
    ::rmdir(destination.c_str());
}

// Removes what killed runs left in `parent`, the folder of the destinations: their staging
// folders and, while still empty, the destinations they made. A run holds a lock on its
// staging folder while it lives, so a folder whose lock can be taken has no owner any more;
// one whose lock is held belongs to a run still going and stays.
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
        remove_recorded_destination(fd.get(), parent / destination_name(name));
        std::error_code ignored;
        stdfs::remove_all(folder, ignored);
    }
}

}  // namespace

ErrorOr<StagingFolder> StagingFolder::beside(const stdfs::path& destination) {
    // The real folder, so that its parent and name are known even for "." or a path that passes
    // through a link.
    std::error_code ec;
    stdfs::path target = stdfs::weakly_canonical(destination, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    if (target.filename().empty()) target = target.parent_path();  // a trailing separator
    // Runs beside each other make and clean staging folders one at a time, under a lock of the
    // folder that holds them, so that none takes another's new folder, not yet locked, for one
    // that was left behind. Without that lock (an unreadable folder) nothing is cleaned.
    UniqueFd parent(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent && ::flock(parent.get(), LOCK_EX) == 0) remove_abandoned_staging(target.parent_path());
    std::string pattern = (target.parent_path() / (staging_prefix(target) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return make_error(Error::from_errno(errno));
    StagingFolder folder(pattern, std::move(target));
    folder.lock_ = UniqueFd(::open(folder.staging_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.lock_ || ::flock(folder.lock_.get(), LOCK_EX) != 0) return make_error(Error::from_errno(errno));
    if (::mkdir(folder.package_.c_str(), 0777) != 0) return make_error(Error::from_errno(errno));
    struct stat own {};
    if (::lstat(folder.destination_.c_str(), &own) != 0) {
        if (errno != ENOENT) return make_error(Error::from_errno(errno));
        TRY(folder.make_destination());
    }
    return folder;
}

ErrorOr<void> StagingFolder::make_destination() {
    const stdfs::path made = staging_ / "destination";
    if (::mkdir(made.c_str(), 0777) != 0) return make_error(Error::from_errno(errno));
    struct stat st {};
    if (::stat(made.c_str(), &st) != 0) return make_error(Error::from_errno(errno));
    const UniqueFd record(::open((staging_ / made_record(st)).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!record) return make_error(Error::from_errno(errno));
    if (std::rename(made.c_str(), destination_.c_str()) != 0) return make_error(Error::from_errno(errno));
    made_destination_ = true;
    return {};
}

StagingFolder::StagingFolder(StagingFolder&& other) noexcept
    : staging_(std::move(other.staging_)), package_(std::move(other.package_)),
      destination_(std::move(other.destination_)), lock_(std::move(other.lock_)),
      made_destination_(other.made_destination_), placed_(other.placed_) {
    other.staging_.clear();
}

StagingFolder::~StagingFolder() {
    if (staging_.empty()) return;
    // The destination goes first: until the staging folder has gone too, its record still
    // tells the next run that a destination left by this one was made by it.
    if (made_destination_ && !placed_) ::rmdir(destination_.c_str());
    std::error_code ignored;
    stdfs::remove_all(staging_, ignored);
}

ErrorOr<void> StagingFolder::move_into_place() {
    struct stat destination {};
    if (::stat(destination_.c_str(), &destination) != 0) return make_error(Error::from_errno(errno));
    if (::chmod(package_.c_str(), destination.st_mode & 07777) != 0) return make_error(Error::from_errno(errno));
    // Replaces the destination only while it is an empty folder.
    if (std::rename(package_.c_str(), destination_.c_str()) != 0) return make_error(Error::from_errno(errno));
    placed_ = true;
    return {};
}

}  // namespace vantrel::packages::extraction
