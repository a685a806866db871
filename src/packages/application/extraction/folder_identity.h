// Which folder a folder is, whatever its path.
//
// A folder's device and inode number alone do not say it: once a folder is gone, the file
// system hands its number to the next folder made, often at once (ext4 does). So a folder is
// also known by its birth time and its inode generation, as far as its file system keeps them,
// and a folder made later never shares the whole of it. Where a file system keeps neither, two
// folders cannot be told apart by their numbers: such an identity names no folder for good.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::packages::extraction {

struct FolderIdentity {
    struct Birth {
        std::int64_t seconds = 0;
        std::uint32_t nanoseconds = 0;
        bool operator==(const Birth&) const = default;
    };

    dev_t device = 0;
    ino_t inode = 0;
    std::optional<Birth> birth;              // statx's btime, where the file system keeps it
    std::optional<std::uint32_t> generation;  // the inode generation, where the file system tells it

    // Whether no folder made later can have this identity: the file system keeps the birth time
    // or the generation of its folders.
    [[nodiscard]] bool told_apart() const { return birth.has_value() || generation.has_value(); }

    // "device-inode-birth-generation", "x" for what the file system does not keep: the whole
    // identity in a file name.
    [[nodiscard]] std::string text() const;

    bool operator==(const FolderIdentity&) const = default;
};

// The identity of the folder open at `folder` (for reading, or O_PATH). Nothing when it is not a
// folder, with errno telling why.
std::optional<FolderIdentity> identify_folder(int folder);

// Whether the entry `name` of the open folder `at` is the folder open at `held`. Sound by the
// device and inode number alone: while a folder is held open, its number is no other folder's.
bool is_held_folder(int at, const char* name, int held);

}  // namespace vantrel::packages::extraction
