// Listing a folder for the read_dir command.
#pragma once

#include <string>
#include <vector>

#include "base/error.h"
#include "base/json/value.h"

namespace vantrel::sdk::fs {

struct DirectoryEntry {
    std::string name;  // invalid UTF-8 shown as U+FFFD
    std::string path;  // the folder, "/" unless it ends with one, then the name; the same replacement
    bool is_file = false;       // the entry itself is a regular file
    bool is_directory = false;  // the entry itself is a folder; a symbolic link is neither
};

// Every entry but "." and "..", sorted by the lower-case form of the name (Unicode's full
// mapping, compared as UTF-8 bytes; names that convert alike keep the listing's order). The
// entry's type comes from the listing, else from its own status, links not followed.
// Failures, without a partial list: "could not read directory <folder>: ...", "could not read
// directory entry in <folder>: ...", "could not inspect directory entry <path>: ...".
ErrorOr<std::vector<DirectoryEntry>> list_folder(const std::string& folder);

// {"name", "path", "isFile", "isDirectory"}, in that order.
json::OrderedValue directory_entry_json(const DirectoryEntry& entry);

}  // namespace vantrel::sdk::fs
