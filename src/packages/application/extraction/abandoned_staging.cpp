#include "packages/application/extraction/abandoned_staging.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "base/fs/folder_names.h"
#include "base/fs/unique_fd.h"
#include "packages/application/extraction/folder_identity.h"
#include "packages/application/extraction/staging_marks.h"

namespace vantrel::packages::extraction {

namespace {

namespace stdfs = std::filesystem;

class Sweep {
public:
    Sweep(const stdfs::path& destination, int own, const FolderIdentity& own_identity, MadeFolders& parents)
        : destination_(destination), own_(own), own_identity_(own_identity), parents_(parents) {}

    // The ended runs' staging folders in the open folder `folder`, at `path`.
    void clear(int folder, const stdfs::path& path) {
        const auto names = fs::folder_names(folder);
        if (!names) return;  // an unreadable folder: nothing is cleaned
        for (const auto& name : *names)
            if (is_staging_name(name)) clear_staging(folder, path, name);
    }

private:
    void clear_staging(int folder, const stdfs::path& path, const std::string& name) {
        const UniqueFd staging(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!staging || ::flock(staging.get(), LOCK_EX | LOCK_NB) != 0) return;
        struct stat st {};
        const auto identity = identify_folder(staging.get());
        if (!identity || *identity == own_identity_ || ::fstat(staging.get(), &st) != 0) return;
        if (!is_marked(staging.get(), *identity)) {
            if (is_empty_unmarked_staging(staging.get(), st)) remove_empty_folder(folder, name, staging.get());
            return;  // not a run's, or a copy of one
        }
        bool taken = sweep_below(folder, path, staging.get());
        // The folder it lies in and the ones above it, up to the first that it did not make.
        for (stdfs::path up = path;; up = up.parent_path()) {
            UniqueFd made(::open(up.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            const auto made_identity = made ? identify_folder(made.get()) : std::nullopt;
            if (!made_identity || !records(staging.get(), *made_identity)) break;
            if (!take({up, *made_identity, std::move(made)})) {
                taken = false;
                break;
            }
            if (up == up.parent_path()) break;
        }
        if (taken && empty_staging(staging.get(), *identity)) finish_staging(folder, name, staging.get(), *identity);
    }

    // The folders that the run of `staging` made inside `folder` (at `path`), and inside those.
    // False when one on the way could not be taken.
    bool sweep_below(int folder, const stdfs::path& path, int staging) {
        const auto names = fs::folder_names(folder);
        if (!names) return true;
        bool taken = true;
        for (const auto& name : *names) {
            UniqueFd inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!inner) continue;  // not a folder
            const auto identity = identify_folder(inner.get());
            if (!identity || !records(staging, *identity)) continue;
            const stdfs::path inner_path = path / name;
            const bool on_the_way = is_on_the_way(inner_path);
            if (on_the_way && !take({inner_path, *identity, UniqueFd(::fcntl(inner.get(), F_DUPFD_CLOEXEC, 0))}))
                taken = false;
            if (!sweep_below(inner.get(), inner_path, staging)) taken = false;
            if (!on_the_way) remove_empty_folder(folder, name, inner.get());
        }
        return taken;
    }

    // Whether `folder` is one of the folders above the destination.
    [[nodiscard]] bool is_on_the_way(const stdfs::path& folder) const {
        const std::string& above = folder.native();
        const std::string& below = destination_.native();
        return below.size() > above.size() && below.starts_with(above) &&
               (above.back() == '/' || below[above.size()] == '/');
    }

    // Holds `folder` as this run's, recorded in its staging folder before the ended run's record goes.
    bool take(MadeFolder folder) {
        if (parents_.holds(folder.identity)) return true;
        if (!folder.held || write_record(own_, made_record(folder.identity)) != 0) return false;
        parents_.take(std::move(folder));
        return true;
    }

    const stdfs::path& destination_;
    int own_;
    const FolderIdentity& own_identity_;
    MadeFolders& parents_;
};

}  // namespace

void remove_abandoned_staging(const stdfs::path& destination, int own, const FolderIdentity& own_identity,
                              MadeFolders& parents) {
    Sweep sweep(destination, own, own_identity, parents);
    // A run makes its folders inside the one file system, so no folder of one lies above where
    // another file system is mounted: the search ends there.
    std::optional<dev_t> device;
    for (stdfs::path path = destination.parent_path();; path = path.parent_path()) {
        const UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat st {};
        if (folder && ::fstat(folder.get(), &st) == 0) {
            if (device && st.st_dev != *device) break;
            device = st.st_dev;
            sweep.clear(folder.get(), path);
        }
        if (path == path.parent_path()) break;
    }
}

}  // namespace vantrel::packages::extraction
