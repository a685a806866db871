#include "packages/application/extraction/staging_folder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "packages/application/extraction/abandoned_staging.h"
#include "packages/application/extraction/staging_marks.h"

namespace vantrel::packages::extraction {

namespace stdfs = std::filesystem;

RenameWithoutReplacing rename_made_destination = [](int from_folder, const char* from, int to_folder, const char* to) {
    return ::renameat2(from_folder, from, to_folder, to, RENAME_NOREPLACE);
};

StagingStepReached staging_step_reached = [](StagingStep) {};

namespace {

constexpr const char* package_name = "package";
constexpr const char* made_destination_name = "destination";  // until it is renamed into place
constexpr const char* made_parents_name = "parents";          // the missing parents, until they are in place

// How many times a run starts again when a folder on its way went meanwhile. Each time takes
// another run that removes a folder in the moment between two steps of this one.
constexpr int max_attempts = 64;

// The folder `name` of `at`, which this run has just made, held open and known by its identity;
// `path` is where it is to be. The error is the system's error number.
std::expected<MadeFolder, int> hold_made(int at, const std::string& name, stdfs::path path) {
    UniqueFd held(::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!held) return std::unexpected(errno);
    auto identity = identify_folder(held.get());
    if (!identity) return std::unexpected(errno);
    return MadeFolder{std::move(path), *identity, std::move(held)};
}

}  // namespace

ErrorOr<StagingFolder> StagingFolder::beside(const stdfs::path& destination) {
    // The real folder, so that its parent and name are known even for "." or a path that passes
    // through a link.
    std::error_code ec;
    stdfs::path target = stdfs::weakly_canonical(destination, ec);
    if (ec) return make_error(Error::from_errno(ec.value()));
    if (target.filename().empty()) target = target.parent_path();  // a trailing separator
    int error = ENOENT;
    for (int attempt = 0; attempt < max_attempts && error == ENOENT; ++attempt) {
        auto folder = try_beside(target);
        if (folder) return std::move(*folder);
        error = folder.error();
    }
    return make_error(Error::from_errno(error));
}

std::expected<StagingFolder, int> StagingFolder::try_beside(const stdfs::path& destination) {
    // The missing folders on the way, the outermost first, and the deepest one that is there.
    std::vector<std::string> missing;
    stdfs::path there = destination.parent_path();
    for (struct stat st {};; there = there.parent_path()) {
        if (::stat(there.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) return std::unexpected(ENOTDIR);
            break;
        }
        if (errno != ENOENT || there == there.parent_path()) return std::unexpected(errno);
        missing.insert(missing.begin(), there.filename());
    }
    staging_step_reached(StagingStep::starting);

    // Every later step works from this folder, so the run stays in the one it started in.
    UniqueFd holder(::open(there.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!holder) return std::unexpected(errno);
    std::string name;
    for (int tries = 1;; ++tries) {
        name = new_staging_name(destination.filename());
        if (::mkdirat(holder.get(), name.c_str(), staging_mode) == 0) break;
        if (errno != EEXIST || tries == 100) return std::unexpected(errno);
    }
    staging_step_reached(StagingStep::made);
    StagingFolder folder(destination, there, std::move(holder), std::move(name));
    if (const int error = folder.mark()) return std::unexpected(error);
    staging_step_reached(StagingStep::marked);

    if (missing.empty()) {
        folder.destination_folder_ = UniqueFd(::fcntl(folder.holder_.get(), F_DUPFD_CLOEXEC, 0));
        if (!folder.destination_folder_) return std::unexpected(errno);
    } else if (const int error = folder.make_parents(missing)) {
        return std::unexpected(error);
    }
    remove_abandoned_staging(destination, folder.own_.get(), folder.identity_, folder.parents_);

    if (::mkdirat(folder.own_.get(), package_name, 0777) != 0) return std::unexpected(errno);
    folder.package_ = folder.holder_path_ / folder.name_ / package_name;
    struct stat there_now {};
    if (::fstatat(folder.destination_folder_.get(), folder.destination_name_.c_str(), &there_now, AT_SYMLINK_NOFOLLOW) !=
        0) {
        if (errno != ENOENT) return std::unexpected(errno);
        if (const int error = folder.make_destination()) return std::unexpected(error);
    }
    staging_step_reached(StagingStep::ready);
    return folder;
}

int StagingFolder::mark() {
    UniqueFd own(::openat(holder_.get(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!own) return errno;
    const auto identity = identify_folder(own.get());
    if (!identity) return errno;
    own_ = std::move(own);
    identity_ = *identity;
    // Locked, then marked: a marked staging folder whose lock is free has no run any more. Until
    // then another run may take it for one left empty and remove it: ENOENT, and a new attempt.
    if (::flock(own_.get(), LOCK_EX) != 0) return errno;
    return write_record(own_.get(), mark_name(identity_));
}

int StagingFolder::make_parents(const std::vector<std::string>& missing) {
    const int own = own_.get();
    if (::mkdirat(own, made_parents_name, 0700) != 0) return errno;
    // Each one below the holder, and inside the staging folder until it is in place.
    std::vector<std::string> ways;
    std::vector<MadeFolder> made;
    std::string inside = made_parents_name;
    for (const auto& name : missing) {
        ways.push_back(ways.empty() ? name : ways.back() + "/" + name);
        inside += "/" + name;
        if (::mkdirat(own, inside.c_str(), 0777) != 0) return errno;
        auto folder = hold_made(own, inside, holder_path_ / ways.back());
        if (!folder) return folder.error();
        made.push_back(std::move(*folder));
        if (const int error = write_record(own, made_record(made.back().identity))) return error;
    }

    // The outermost that is still missing goes in place with the rest inside it: another run may
    // have made the outer ones meanwhile, and this one goes on inside them.
    inside = made_parents_name;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        inside += "/" + missing[i];
        if (rename_made_destination(own, inside.c_str(), holder_.get(), ways[i].c_str()) == 0) {
            for (std::size_t placed = i; placed < missing.size(); ++placed) parents_.take(std::move(made[placed]));
            break;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL) return errno;  // ENOENT: one it went inside has gone again
        // A file system that cannot rename without replacing (NFS, eCryptfs, some FUSE ones): the
        // rest is made in place, where mkdir never replaces anything either, each recorded right after.
        for (std::size_t in_place = i; in_place < missing.size(); ++in_place) {
            if (::mkdirat(holder_.get(), ways[in_place].c_str(), 0777) != 0) {
                if (errno == EEXIST) continue;
                return errno;
            }
            auto folder = hold_made(holder_.get(), ways[in_place], holder_path_ / ways[in_place]);
            if (!folder) return folder.error();
            const std::string record = made_record(folder->identity);
            parents_.take(std::move(*folder));
            if (const int error = write_record(own, record)) return error;
        }
        break;
    }
    staging_step_reached(StagingStep::parents_placed);

    UniqueFd folder(::openat(holder_.get(), ways.back().c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return errno;
    destination_folder_ = UniqueFd(::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0));
    if (!destination_folder_) return errno;
    // Where the staging folder cannot move without replacing, it stays where it was made.
    const int error = move_to(std::move(folder), holder_path_ / ways.back());
    return error == EINVAL ? 0 : error;
}

int StagingFolder::make_destination() {
    const int own = own_.get();
    const int folder = destination_folder_.get();
    if (::mkdirat(own, made_destination_name, 0777) != 0) return errno;
    auto made = hold_made(own, made_destination_name, {});
    if (!made) return made.error();
    const std::string record = made_record(made->identity);
    if (const int error = write_record(own, record)) return error;
    if (rename_made_destination(own, made_destination_name, folder, destination_name_.c_str()) == 0) {
        made_destination_ = std::move(made->held);
        return 0;
    }
    if (errno != EINVAL) return errno;

    // A file system that cannot rename without replacing: the destination is made in place and
    // recorded right after.
    ::unlinkat(own, made_destination_name, AT_REMOVEDIR);
    ::unlinkat(own, record.c_str(), 0);
    if (::mkdirat(folder, destination_name_.c_str(), 0777) != 0) return errno;
    made = hold_made(folder, destination_name_, {});
    if (!made) return made.error();
    made_destination_ = std::move(made->held);
    return write_record(own, made_record(made->identity));
}

int StagingFolder::move_to(UniqueFd folder, const stdfs::path& path) {
    if (!folder) return EBADF;
    if (::renameat2(holder_.get(), name_.c_str(), folder.get(), name_.c_str(), RENAME_NOREPLACE) != 0) return errno;
    holder_ = std::move(folder);
    holder_path_ = path;
    return 0;
}

void StagingFolder::remove_parents() {
    parents_.remove_empty([] { staging_step_reached(StagingStep::parent_removed); });
}

StagingFolder::~StagingFolder() {
    if (!holder_) return;  // moved from
    if (!own_) {
        ::unlinkat(holder_.get(), name_.c_str(), AT_REMOVEDIR);  // made, but never opened: empty
        return;
    }
    // The destination goes first: until the staging folder has gone too, its record still
    // tells the next run that a destination left by this one was made by it.
    if (made_destination_ && !placed_)
        remove_empty_folder(destination_folder_.get(), destination_name_, made_destination_.get());
    if (!empty_staging(own_.get(), identity_)) return;
    if (placed_ || parents_.folders().empty()) {
        finish_staging(holder_.get(), name_, own_.get(), identity_);
        return;
    }
    // Above the parents before they go, so that it records each one for as long as it is there.
    const stdfs::path above = parents_.folders().front().path.parent_path();
    const bool lifted =
        above == holder_path_ ||
        move_to(UniqueFd(::open(above.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)), above) == 0;
    if (lifted) {
        staging_step_reached(StagingStep::lifted);
        remove_parents();
    }
    finish_staging(holder_.get(), name_, own_.get(), identity_);
    if (!lifted) remove_parents();  // it could not go above them: they go after it
}

ErrorOr<void> StagingFolder::move_into_place() {
    const int folder = destination_folder_.get();
    struct stat destination {};
    if (::fstatat(folder, destination_name_.c_str(), &destination, AT_SYMLINK_NOFOLLOW) != 0)
        return make_error(Error::from_errno(errno));
    if (::fchmodat(own_.get(), package_name, destination.st_mode & 07777, 0) != 0)
        return make_error(Error::from_errno(errno));
    // Replaces the destination only while it is an empty folder.
    if (::renameat(own_.get(), package_name, folder, destination_name_.c_str()) != 0)
        return make_error(Error::from_errno(errno));
    placed_ = true;
    return {};
}

}  // namespace vantrel::packages::extraction
