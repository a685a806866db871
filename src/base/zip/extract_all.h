// Unpacking every entry of an archive into a folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "base/error.h"
#include "base/zip/archive.h"

namespace vantrel::zip {

// The part of unpacking one entry that failed.
enum class ExtractStep {
    open_entry,       // the entry cannot be read (no local header, encrypted, unknown method)
    unsafe_name,      // the name would leave the destination
    symbolic_link,    // the entry is a symbolic link and links are refused
    create_folder,    // a folder entry, or the folders above a file entry
    create_file,      // the file of a file entry
    write_contents,   // decoding the contents (size, CRC-32, corrupt data) or writing them
    set_permissions,  // the recorded permission bits
};

// One entry's failure: the entry by its index, the step, and the reader's or the system's
// error (empty for unsafe_name and symbolic_link).
struct ExtractFailure {
    std::size_t index = 0;
    ExtractStep step = ExtractStep::open_entry;
    Error cause;
};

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
    // Words the failure of an entry. When empty, the error names the archive and the entry
    // (see errors.h) and carries the cause.
    std::function<Error(const ExtractFailure&)> describe_failure;
};

// Writes each entry, in archive order, below `destination`, an existing folder. Names are
// checked with enclosed_path; nothing is created through a symbolic link; each file stops at
// its entry's declared size. The first failure ends the run; what was written before it stays.
ErrorOr<void> extract_all(const Archive& archive, const std::filesystem::path& destination,
                          const ExtractOptions& options = {});

}  // namespace vantrel::zip
