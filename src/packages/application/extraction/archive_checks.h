// The checks of a package archive that come before anything is written: how many entries it
// has, that each entry's local header is there, and what the entries add up to once unpacked.
#pragma once

#include "base/error.h"
#include "base/zip/archive.h"

namespace vantrel::packages::extraction {

// At most max_entries entries (as the end records declare them: open the archive with that
// limit, so that a larger directory is never read); the declared uncompressed sizes, summed in archive order, at
// most max_total_size (a sum that overflows 64 bits is over it). The first failure's text.
ErrorOr<void> check_archive_before_writing(const zip::Archive& archive);

}  // namespace vantrel::packages::extraction
