#include "packages/application/extraction/staging_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/fs/remove_tree.h"

namespace vantrel::packages::extraction {

namespace stdfs = std::filesystem;

RenameWithoutReplacing rename_made_destination = [](int from_folder, const char* from, int to_folder, const char* to) {
    return ::renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE);
};

namespace {

constexpr std::string_view staging_infix = ".extracting-";
constexpr std::size_t unique_part = 6;  // what mkdtemp puts in place of "XXXXXX"
constexpr const char* package_name = "package";
constexpr const char* made_destination_name = "destination";  // until it is renamed into place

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
std::string destination_name(std::string_view name) {
    return std::string(name.substr(1, name.size() - 1 - staging_infix.size() - unique_part));
}

std::string identity_text(const FolderIdentity& folder) {
    return std::to_string(folder.device) + "-" + std::to_string(folder.inode);
}

// The mark that a staging folder is a run's own: a record in it named after the folder itself.
// The name alone says it, so a record is whole as soon as it is there.
std::string mark_name(const FolderIdentity& staging) { return "staging-" + identity_text(staging); }

// The record, in a staging folder, of a folder that its run made.
std::string made_record(const FolderIdentity& made) { return "made-" + identity_text(made); }

// Writes the record `name` into the staging folder `staging`: a new empty file, never one that
// was there and never through a link.
ErrorOr<void> write_record(int staging, const std::string& name) {
    const UniqueFd record(::openat(staging, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!record) return make_error(Error::from_errno(errno));
    return {};
}

bool has_record(int staging, const std::string& name) {
    struct stat st {};
    return ::fstatat(staging, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

// Removes the entry `name` of `folder` when it is the folder `identity`, and only while it is empty.
void remove_empty_folder(int folder, const std::string& name, const FolderIdentity& identity) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && identity.is(st))
        ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
}

// Removes the staging folder `name` of `parent`, open as `staging`: everything in it, its mark
// last (so that a removal cut short is finished by the next run), then the folder itself.
void remove_staging(int parent, const std::string& name, int staging, const FolderIdentity& identity) {
    const std::string mark = mark_name(identity);
    if (!fs::remove_contents(staging, mark)) return;
    if (::unlinkat(staging, mark.c_str(), 0) != 0 && errno != ENOENT) return;
    remove_empty_folder(parent, name, identity);
}

// Removes what killed runs left in `parent` (at `parent_path`), the folder of the destinations:
// their staging folders and, while still empty, the destinations they made. The parents they
// made are taken into `parents`, and recorded as this run's in `own`, its staging folder, before
// the record of the killed run goes. Only a staging folder marked as a run's own is touched, and
// only once its run has ended: a run locks its staging folder before it marks it, so a marked
// folder whose lock can be taken has no run any more.
void remove_abandoned_staging(int parent, const stdfs::path& parent_path, int own, const std::string& own_name,
                              MadeFolders& parents) {
    std::vector<std::string> found;
    {
        const int listed = ::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (listed < 0) return;  // an unreadable folder: nothing is cleaned
        DIR* listing = ::fdopendir(listed);
        if (listing == nullptr) {
            ::close(listed);
            return;
        }
        while (const dirent* entry = ::readdir(listing))
            if (is_staging_name(entry->d_name) && entry->d_name != own_name) found.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    for (const auto& name : found) {
        const UniqueFd staging(::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!staging || ::flock(staging.get(), LOCK_EX | LOCK_NB) != 0) continue;
        struct stat st {};
        if (::fstat(staging.get(), &st) != 0) continue;
        const FolderIdentity identity = FolderIdentity::of(st);
        if (!has_record(staging.get(), mark_name(identity))) continue;  // not a run's, or a copy of one

        const std::string destination = destination_name(name);
        struct stat made {};
        if (destination != "." && destination != ".." &&
            ::fstatat(parent, destination.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(made.st_mode) &&
            has_record(staging.get(), made_record(FolderIdentity::of(made))))
            remove_empty_folder(parent, destination, FolderIdentity::of(made));

        // The parents it made are the folder of the destinations and the ones above it, up to the
        // first that it did not make.
        bool taken = true;
        for (stdfs::path folder = parent_path;; folder = folder.parent_path()) {
            if (::lstat(folder.c_str(), &made) != 0 || !S_ISDIR(made.st_mode)) break;
            const FolderIdentity identity_of_folder = FolderIdentity::of(made);
            if (!has_record(staging.get(), made_record(identity_of_folder))) break;
            if (parents.adopt({folder, identity_of_folder}) && !write_record(own, made_record(identity_of_folder))) {
                taken = false;
                break;
            }
            if (folder == folder.parent_path()) break;
        }
        // A parent this run could not record keeps the killed run's record until a later run.
        if (taken) remove_staging(parent, name, staging.get(), identity);
    }
}

}  // namespace

ErrorOr<StagingFolder> StagingFolder::beside(const stdfs::path& destination, MadeFolders& parents) {
    // The real folder, so that its parent and name are known even for "." or a path that passes
    // through a link.
    std::error_code ec;
    stdfs::path target = stdfs::weakly_canonical(destination, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    if (target.filename().empty()) target = target.parent_path();  // a trailing separator
    const stdfs::path parent_path = target.parent_path();
    // Every later step works from this folder, so the run stays in the one it started in.
    UniqueFd parent(::open(parent_path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!parent) return make_error(Error::from_errno(errno));
    std::string pattern = (parent_path / (staging_prefix(target) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return make_error(Error::from_errno(errno));
    StagingFolder folder(std::move(parent), pattern, target);

    // Locked, then marked: a marked staging folder whose lock is free has no run any more.
    UniqueFd own(::openat(folder.parent_.get(), folder.name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!own || ::fstat(own.get(), &st) != 0) return make_error(Error::from_errno(errno));
    folder.own_ = std::move(own);
    folder.identity_ = FolderIdentity::of(st);
    if (::flock(folder.own_.get(), LOCK_EX) != 0) return make_error(Error::from_errno(errno));
    TRY(write_record(folder.own_.get(), mark_name(folder.identity_)));
    for (const auto& made : parents.folders()) TRY(write_record(folder.own_.get(), made_record(made.identity)));

    remove_abandoned_staging(folder.parent_.get(), parent_path, folder.own_.get(), folder.name_, parents);

    if (::mkdirat(folder.own_.get(), package_name, 0777) != 0) return make_error(Error::from_errno(errno));
    struct stat there {};
    if (::fstatat(folder.parent_.get(), folder.destination_name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return make_error(Error::from_errno(errno));
        TRY(folder.make_destination());
    }
    return folder;
}

ErrorOr<void> StagingFolder::make_destination() {
    const int own = own_.get();
    if (::mkdirat(own, made_destination_name, 0777) != 0) return make_error(Error::from_errno(errno));
    struct stat made {};
    if (::fstatat(own, made_destination_name, &made, AT_SYMLINK_NOFOLLOW) != 0)
        return make_error(Error::from_errno(errno));
    const std::string record = made_record(FolderIdentity::of(made));
    TRY(write_record(own, record));
    if (rename_made_destination(own, made_destination_name, parent_.get(), destination_name_.c_str()) == 0) {
        made_destination_ = FolderIdentity::of(made);
        return {};
    }
    if (errno != EINVAL) return make_error(Error::from_errno(errno));

    // A file system that cannot rename without replacing (NFS, eCryptfs, some FUSE ones): the
    // destination is made in place, where mkdir never replaces anything either, and recorded
    // right after.
    ::unlinkat(own, made_destination_name, AT_REMOVEDIR);
    ::unlinkat(own, record.c_str(), 0);
    if (::mkdirat(parent_.get(), destination_name_.c_str(), 0777) != 0) return make_error(Error::from_errno(errno));
    if (::fstatat(parent_.get(), destination_name_.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0)
        return make_error(Error::from_errno(errno));
    made_destination_ = FolderIdentity::of(made);
    TRY(write_record(own, made_record(*made_destination_)));
    return {};
}

StagingFolder::~StagingFolder() {
    if (!parent_) return;  // moved from
    // The destination goes first: until the staging folder has gone too, its record still
    // tells the next run that a destination left by this one was made by it.
    if (made_destination_ && !placed_) remove_empty_folder(parent_.get(), destination_name_, *made_destination_);
    if (own_)
        remove_staging(parent_.get(), name_, own_.get(), identity_);
    else
        ::unlinkat(parent_.get(), name_.c_str(), AT_REMOVEDIR);  // made, but never opened: empty
}

ErrorOr<void> StagingFolder::move_into_place() {
    struct stat destination {};
    if (::fstatat(parent_.get(), destination_name_.c_str(), &destination, AT_SYMLINK_NOFOLLOW) != 0)
        return make_error(Error::from_errno(errno));
    if (::fchmodat(own_.get(), package_name, destination.st_mode & 07777, 0) != 0)
        return make_error(Error::from_errno(errno));
    // Replaces the destination only while it is an empty folder.
    if (::renameat(own_.get(), package_name, parent_.get(), destination_name_.c_str()) != 0)
        return make_error(Error::from_errno(errno));
    placed_ = true;
    return {};
}

}  // namespace vantrel::packages::extraction
