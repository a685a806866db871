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
    std::vector<Entry> entries;
    // Where the directory starts; every entry's header and data lie before it.
    std::uint64_t offset = 0;
};

// Reads the central directory of the archive open on `fd`; errors name `archive`.
ErrorOr<CentralDirectory> read_central_directory(int fd, std::string_view archive);

}  // namespace vantrel::zip
