// Where a package is unpacked before it appears at its destination. A hidden folder beside the
// destination holds the package folder one level down, so discovery, which looks for a manifest
// directly inside each folder of an application root, never takes a half-written package for
// one, even when the process is killed. Only a complete, checked package is renamed to the
// destination; anything else is removed with the staging folder.
//
// Whatever moment a run is killed at, each folder it made is recorded in its staging folder,
// which the next run beside it finds (staging_marks.h tells how a staging folder is told as a
// run's own, and abandoned_staging.h what the next run does with it). So the staging folder is
// made and marked before anything else: in the deepest folder on the way to the destination that
// is there. The missing parents of the destination are made inside it, recorded, and renamed
// into place together, never over a folder that appeared there meanwhile; then the staging
// folder moves beside the destination, into the parents. The destination is made inside it the
// same way. A refused run takes it back above the parents it made before they go, the innermost
// first, each only while it is empty and still the folder that was made. A folder that was there
// before a run is never recorded, so it is never removed.
//
// Two runs on one way never fail each other: a parent that another run made, found by this one
// and removed by the other (refused) before this one has put anything in it, is made again.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/fs/unique_fd.h"
#include "packages/application/extraction/made_folders.h"

namespace vantrel::packages::extraction {

// How the folders a run made are put in place: renameat2 with RENAME_NOREPLACE, which fails with
// EEXIST rather than replace a folder that appeared there meanwhile. Tests swap it to act in that
// moment.
using RenameWithoutReplacing = int (*)(int from_folder, const char* from, int to_folder, const char* to);
extern RenameWithoutReplacing rename_made_destination;

// The steps of a staging folder's life on disk, in their order. Tests stop or kill a run at one.
enum class StagingStep {
    starting,        // the folders on the way to the destination are looked at, nothing is made yet
    made,            // the staging folder is made, not yet marked
    marked,          // it is marked and locked, with nothing else in it
    parents_placed,  // the parents it made are in place, it is still where it was made
    ready,           // it is beside the destination, ready for the package
    emptied,         // on its way out: all but its records and its mark are gone
    lifted,          // on its way out: it is above the parents it made, which go next
    parent_removed,  // on its way out: one of the parents it made is gone
    unrecorded,      // on its way out: its records are gone, its mark is not
    unmarked,        // on its way out: its mark is gone, the folder is not
    removed,         // the staging folder is gone
};
using StagingStepReached = void (*)(StagingStep);
extern StagingStepReached staging_step_reached;

class StagingFolder {
public:
    // Makes the staging folder and the missing parents of `destination` (see above), removes or
    // takes over what ended runs left on the way, then makes the package folder inside it.
    // `destination` is an empty folder or not there, in which case it is made as this run's own
    // (a folder that appears there meanwhile fails it with EEXIST). The error is the system's text.
    static ErrorOr<StagingFolder> beside(const std::filesystem::path& destination);

    StagingFolder(StagingFolder&& other) noexcept = default;
    StagingFolder& operator=(StagingFolder&&) = delete;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    // Unless the package is in place: removes the destination when this run made it, and the
    // parents it holds (each only while it is empty and still that folder). The staging folder
    // and whatever is still in it go in any case.
    ~StagingFolder();

    // The folder to unpack into.
    [[nodiscard]] const std::filesystem::path& package() const { return package_; }

    // Renames the package folder to the destination, which must still be an empty folder; the
    // package folder takes the destination's permission bits. The error is the system's text.
    ErrorOr<void> move_into_place();

private:
    StagingFolder(const std::filesystem::path& destination, const std::filesystem::path& holder_path, UniqueFd holder,
                  std::string name)
        : destination_name_(destination.filename()), name_(std::move(name)), holder_path_(holder_path),
          holder_(std::move(holder)) {}

    // One try at the whole of `beside`; the error is the system's error number, ENOENT when a
    // folder on the way went meanwhile.
    static std::expected<StagingFolder, int> try_beside(const std::filesystem::path& destination);
    int mark();
    // Makes the folders `missing` below the holder, the outermost first, and moves beside them.
    int make_parents(const std::vector<std::string>& missing);
    // Makes the destination, which is not there, inside the staging folder, records it and
    // renames it into place.
    int make_destination();
    // Moves the staging folder from the holder into `folder` (at `path`). 0, or the error number.
    int move_to(UniqueFd folder, const std::filesystem::path& path);
    void remove_parents();

    std::filesystem::path package_;
    std::string destination_name_;      // in destination_folder_
    std::string name_;                  // of the staging folder, in holder_
    std::filesystem::path holder_path_;
    UniqueFd holder_;                   // the folder the staging folder is in
    UniqueFd destination_folder_;
    UniqueFd own_;                      // the staging folder, locked while this run lives
    FolderIdentity identity_;           // of the staging folder
    MadeFolders parents_;
    UniqueFd made_destination_;         // the destination, held open when this run made it
    bool placed_ = false;
};

}  // namespace vantrel::packages::extraction
