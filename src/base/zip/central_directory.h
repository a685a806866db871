// Finding and reading the central directory: the end of central directory record (and its
// ZIP64 form), then every entry record.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/zip/entry.h"

namespace vantrel::zip {

struct CentralDirectory {
    // Empty when the directory declares more entries than the reader was allowed to list.
    std::vector<Entry> entries;
    // How many entries the end records declare.
    std::uint64_t declared_entries = 0;
    // Where the directory starts; every entry's header and data lie before it.
    std::uint64_t offset = 0;
};

// Reads the central directory of the archive open on `fd`, which must be a regular file;
// errors name `archive`. When the end records declare more than `max_entries` entries, the
// directory itself is not read (its size is whatever the file claims): the result lists no
// entry and gives the declared number.
ErrorOr<CentralDirectory> read_central_directory(int fd, std::string_view archive,
                                                 std::uint64_t max_entries = UINT64_MAX);

}  // namespace vantrel::zip
