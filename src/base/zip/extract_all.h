// Unpacking every entry of an archive into a folder.
#pragma once

#include <filesystem>
#include <string>

#include "base/error.h"
#include "base/zip/archive.h"

namespace vantrel::zip {

struct ExtractOptions {
    // A symbolic link entry fails the extraction; when false it is written as a regular file
    // that holds the link's target.
    bool refuse_symlinks = true;
    // Files get the permission bits their entry records, masked to 0777; otherwise 0666 less
    // the umask. Folders are always made 0777 less the umask.
    bool apply_permissions = false;
    // When not empty: an entry path whose first part is exactly this loses that part, so an
    // archive whose entries lie in one top folder of this name unpacks like one without it.
    std::string strip_top_folder;
};

// Writes each entry, in archive order, below `destination`, an existing folder. Names are
// checked with enclosed_path; nothing is created through a symbolic link; each file stops at
// its entry's declared size. The first failure ends the run and names the archive and the
// entry; what was written before it stays.
ErrorOr<void> extract_all(const Archive& archive, const std::filesystem::path& destination,
                          const ExtractOptions& options = {});

}  // namespace vantrel::zip
