// Where a package is unpacked before it appears at its destination. A hidden folder beside the
// destination holds the package folder one level down, so discovery, which looks for a manifest
// directly inside each folder of an application root, never takes a half-written package for
// one, even when the process is killed. Only a complete, checked package is renamed to the
// destination; anything else is removed with the staging folder.
//
// The run holds a lock on its staging folder (flock) for as long as it lives, so the next run
// into the same folder of destinations can tell a folder left by a killed run, which it
// removes, from one of a run still going. A destination that a run makes is made inside its
// staging folder, recorded there by its identity (device and inode), and only then renamed into
// place: whenever a killed run leaves a destination it made, its staging folder says so, and
// the next run removes that destination with it while it is still empty. A folder that was
// there before a run is never recorded, so it is never removed.
#pragma once

#include <filesystem>

#include "base/error.h"
#include "base/fs/unique_fd.h"

namespace vantrel::packages::extraction {

class StagingFolder {
public:
    // Makes the staging folder (private to the user while it fills) beside `destination`, and
    // the package folder inside it, after removing what killed runs left beside it. The parent
    // of `destination` exists; `destination` is an empty folder or not there, in which case it
    // is made as this run's own. The error is the system's text.
    static ErrorOr<StagingFolder> beside(const std::filesystem::path& destination);

    StagingFolder(StagingFolder&& other) noexcept;
    StagingFolder& operator=(StagingFolder&&) = delete;
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    // Unless the package is in place: removes the destination when this run made it (only while
    // it is empty), then the staging folder and whatever is still in it.
    ~StagingFolder();

    // The folder to unpack into.
    [[nodiscard]] const std::filesystem::path& package() const { return package_; }

    // Renames the package folder to the destination, which must still be an empty folder; the
    // package folder takes the destination's permission bits. The error is the system's text.
    ErrorOr<void> move_into_place();

private:
    StagingFolder(std::filesystem::path staging, std::filesystem::path destination)
        : staging_(std::move(staging)), package_(staging_ / "package"), destination_(std::move(destination)) {}

    // Makes the destination, which is not there, inside the staging folder, records it and
    // renames it into place.
    ErrorOr<void> make_destination();

    std::filesystem::path staging_;
    std::filesystem::path package_;
    std::filesystem::path destination_;
    UniqueFd lock_;  // the staging folder, locked while this run lives
    bool made_destination_ = false;
    bool placed_ = false;
};

}  // namespace vantrel::packages::extraction
