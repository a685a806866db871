// Writing a whole buffer to a file descriptor.
#pragma once

#include <string_view>

#include "base/error.h"

namespace vantrel::fs {

// Writes every byte, retrying interrupted and short writes; the system's text on failure.
ErrorOr<void> write_all(int fd, std::string_view bytes);

}  // namespace vantrel::fs
