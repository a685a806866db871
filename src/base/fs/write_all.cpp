/*
 * Loops over write until no bytes remain, so empty input succeeds without a system call.
 */
#include "base/fs/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace vantrel::fs {

ErrorOr<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(Error::from_errno(errno));
        }
        // If 4 of 10 bytes were taken, the next round writes the remaining 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

}  // namespace vantrel::fs
