// Where a package is unpacked before it appears at its destination. A hidden folder beside the
// destination holds the package folder one level down, so discovery, which looks for a manifest
// directly inside each folder of an application root, never takes a half-written package for
// one, even when the process is killed. Only a complete, checked package is renamed to the
// destination; anything else is removed with the staging folder.
//
// What a killed run leaves is removed by the next run beside it, and nothing else is: a run
// marks its staging folder as its own before it puts anything in it (a record named after the
// folder's identity, device and inode, so a copy or a look-alike of one is never taken for it),
// and holds a lock on it (flock) for as long as it lives, so that the staging folder of a run
// still going is told from a left one. Every folder a run makes on the way is recorded there by
// its identity too: the parents of the destination that it made, and the destination, which it
// makes inside the staging folder, records, and only then renames into place, never over a
// folder that appeared there meanwhile. The next run removes the destination a killed run
// recorded while it is empty, and takes the recorded parents as its own (MadeFolders), so they
// go with a refusal of that run when they are empty. A folder that was there before a run is
// never recorded, so it is never removed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/fs/unique_fd.h"
#include "packages/application/extraction/made_folders.h"

namespace vantrel::packages::extraction {

// How a destination that a run made is put in place: renameat2 with RENAME_NOREPLACE, which
// fails with EEXIST rather than replace a folder that appeared there meanwhile. Tests swap it to
// act in that moment.
using RenameWithoutReplacing = int (*)(int from_folder, const char* from, int to_folder, const char* to);
extern RenameWithoutReplacing rename_made_destination;

class StagingFolder {
public:
    // Makes the staging folder (private to the user while it fills) beside `destination`, marks
    // it, and records `parents`, the folders this run made on the way; then removes what killed
    // runs left beside it, taking the parents they made as this run's (into `parents`); then
    // makes the package folder inside it. The parent of `destination` exists; `destination` is an
    // empty folder or not there, in which case it is made as this run's own (a folder that
    // appears there meanwhile fails it with EEXIST). The error is the system's text.
    static ErrorOr<StagingFolder> beside(const std::filesystem::path& destination, MadeFolders& parents);

    StagingFolder(StagingFolder&& other) noexcept = default;
    StagingFolder& operator=(StagingFolder&&) = delete;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    // Unless the package is in place: removes the destination when this run made it (only while
    // it is empty and still that folder). Then the staging folder and whatever is still in it.
    ~StagingFolder();

    // The folder to unpack into.
    [[nodiscard]] const std::filesystem::path& package() const { return package_; }

    // Renames the package folder to the destination, which must still be an empty folder; the
    // package folder takes the destination's permission bits. The error is the system's text.
    ErrorOr<void> move_into_place();

private:
    StagingFolder(UniqueFd parent, const std::filesystem::path& staging, const std::filesystem::path& destination)
        : package_(staging / "package"), name_(staging.filename()), destination_name_(destination.filename()),
          parent_(std::move(parent)) {}

    // Makes the destination, which is not there, inside the staging folder, records it and
    // renames it into place.
    ErrorOr<void> make_destination();

    std::filesystem::path package_;
    std::string name_;              // of the staging folder, in parent_
    std::string destination_name_;  // in parent_
    UniqueFd parent_;               // the folder of the destination and of the staging folder
    UniqueFd own_;                  // the staging folder, locked while this run lives
    FolderIdentity identity_;       // of the staging folder
    std::optional<FolderIdentity> made_destination_;
    bool placed_ = false;
};

}  // namespace vantrel::packages::extraction
