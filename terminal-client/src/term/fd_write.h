// Writing whole byte strings to a file descriptor.
#pragma once

#include <string_view>

#include "base/error.h"

namespace tuiostrel::term {

// Writes every byte, retrying interrupted and partial writes and waiting with poll(2) when the
// descriptor is non-blocking and full. Uses only async-signal-safe calls and returns the errno
// of the failure (0 on success), so a signal handler may call it.
int write_all_raw(int fd, const char* data, std::size_t size) noexcept;

// The same, with the failure as an error value.
vantrel::ErrorOr<void> write_all(int fd, std::string_view bytes);

}  // namespace tuiostrel::term
