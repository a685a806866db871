// Positioned reads from an archive's file descriptor.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace vantrel::zip {

// Up to `size` bytes at `offset`, fewer only at the end of the file; retries interrupted and
// short reads. The system's text on failure.
ErrorOr<std::string> read_at(int fd, std::uint64_t offset, std::size_t size);

}  // namespace vantrel::zip
